/*
 * Checks the helpers for answering requests from files: choosing the bytes a Range header asks
 * for, marking a response as partial, and converting between file URLs and paths. The tests are
 * mostly tables of inputs with expected results, in which a null stands for a missing header or a
 * refused URL.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/network/net/base/filename_util.h"
#include "platform/network/net/http/http_byte_range.h"
#include "platform/network/net/http/http_request_headers.h"
#include "platform/network/public/cpp/byte_range_response.h"

namespace net {
namespace {

// An end past the file is cut to its size: "bytes=90-1000" of 100 bytes gives 90 to 99, so 10
// bytes. A suffix longer than the file gives all of it. A start at or past the size, several
// ranges and malformed text are all unsatisfiable.
TEST(ByteRangeTest, OneRangeOfAHeaderChoosesItsBytes) {
  struct Case {
    const char* header;  // Null: no Range header.
    uint64_t size;
    bool satisfiable;
    uint64_t first;
    uint64_t length;
  } cases[] = {
      {nullptr, 100, true, 0, 100},       {"bytes=0-9", 100, true, 0, 10},
      {"bytes=90-", 100, true, 90, 10},   {"bytes=90-1000", 100, true, 90, 10},
      {"bytes=-10", 100, true, 90, 10},   {"bytes=-1000", 100, true, 0, 100},
      {"Bytes = 5 - 6", 100, true, 5, 2}, {"bytes=-5", 0, true, 0, 0},
      {"bytes=0-0", 0, false, 0, 0},      {"bytes=100-", 100, false, 0, 0},
      {"bytes=9-5", 100, false, 0, 0},    {"bytes=0-1,5-6", 100, false, 0, 0},
      {"bytes=a-5", 100, false, 0, 0},    {"bytes=+1-5", 100, false, 0, 0},
      {"bytes=5", 100, false, 0, 0},      {"items=0-5", 100, false, 0, 0},
      {"bytes=", 100, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header ? c.header : "(none)");
    HttpRequestHeaders headers;
    if (c.header) {
      headers.SetHeader("Range", c.header);
    }
    network::ByteRangeChoice choice = network::ChooseByteRange(headers, c.size);
    EXPECT_EQ(choice.satisfiable, c.satisfiable);
    if (c.satisfiable) {
      // Partial depends on whether a header was sent, not on the length: "bytes=-1000" covers all
      // 100 bytes and is still partial.
      EXPECT_EQ(choice.partial, c.header != nullptr);
      EXPECT_EQ(choice.first, c.first);
      EXPECT_EQ(choice.length, c.length);
    }
  }
}

// The headers start out null, so the call has to create them. Content-Range names the last byte
// inclusively: first 10 and length 5 give 10 + 5 - 1 = 14.
TEST(ByteRangeTest, PartialContentGetsItsStatusAndContentRange) {
  scoped_refptr<HttpResponseHeaders> headers;
  network::ByteRangeChoice range;
  range.partial = true;
  range.first = 10;
  range.length = 5;
  network::MarkPartialContent(range, 100, &headers);
  ASSERT_TRUE(headers);
  EXPECT_EQ(headers->response_code(), 206);
  std::string value;
  ASSERT_TRUE(headers->GetNormalizedHeader("Content-Range", &value));
  EXPECT_EQ(value, "bytes 10-14/100");
}

// Escaped dots count as dots, so "/a/%2e%2e/c.txt" becomes "/c.txt", and going above the root
// stays at the root. An escaped slash or zero byte is refused, since decoding it would change
// where the path splits or ends. A host other than localhost is refused too.
TEST(FileUrlTest, PathsAreDecodedAndDotSegmentsResolved) {
  struct Case {
    const char* url;
    const char* path;  // Null: refused.
  } cases[] = {
      {"file:///a/b.html", "/a/b.html"},
      {"file://localhost/a/b.html", "/a/b.html"},
      {"file:///a/with%20space.txt", "/a/with space.txt"},
      {"file:///a/b/../c.txt", "/a/c.txt"},
      {"file:///a/%2e%2e/c.txt", "/c.txt"},
      {"file:///a/./b//c", "/a/b/c"},
      {"file:///../../etc", "/etc"},
      {"file:///a/b.html?query#ref", "/a/b.html"},
      {"file:///", "/"},
      {"file:///a%2Fb", nullptr},
      {"file:///a%00b", nullptr},
      {"file://host/a", nullptr},
      {"http://localhost/a", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    base::FilePath path;
    EXPECT_EQ(FileURLToFilePath(GURL(c.url), &path), c.path != nullptr);
    if (c.path) {
      EXPECT_EQ(path.value(), c.path);
    }
  }
}

// Unescaped, '#' and '?' would end the path part of the URL and '%' would start an escape, so the
// return trip works only if all three are escaped. The last path does the same for characters
// outside ASCII.
TEST(FileUrlTest, PathToUrlAndBackKeepsThePath) {
  for (const char* text : {"/a/b.html", "/with space/x#y?z%.txt", "/ü/é"}) {
    SCOPED_TRACE(text);
    GURL url = FilePathToFileURL(base::FilePath(text));
    base::FilePath path;
    ASSERT_TRUE(FileURLToFilePath(url, &path)) << url.spec();
    EXPECT_EQ(path.value(), text);
  }
}

}  // namespace
}  // namespace net
