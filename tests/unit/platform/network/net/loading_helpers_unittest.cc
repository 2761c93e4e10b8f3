/*
 * Tests three separate helpers for loading: finding a MIME type from a file name or from the first
 * bytes, converting between file paths and file URLs, and adjusting a request's headers after a
 * redirect. The tests share no state and walk through small tables.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/network/net/base/filename_util.h"
#include "platform/network/net/base/mime_util.h"
#include "platform/network/net/url_request/redirect_util.h"

namespace net {
namespace {

TEST(MimeUtilTest, TypesFromNamesAndFirstBytes) {
  struct NameCase {
    const char* path;
    const char* type;  // Null: the table has none.
  };
  // Letter case does not matter, as .HTML shows, and just the last part of the path counts: the
  // dot in /a.d/file belongs to the folder, so that file has no extension.
  const NameCase kNames[] = {
      {"/a/index.HTML", "text/html"},    {"/a/app.mjs", "text/javascript"},
      {"/a/b.json", "application/json"}, {"/a/noext", nullptr},
      {"/a/x.unknownext", nullptr},      {"/a.d/file", nullptr},
  };
  for (const NameCase& test_case : kNames) {
    SCOPED_TRACE(test_case.path);
    std::string type;
    EXPECT_EQ(GetMimeTypeFromFile(base::FilePath(test_case.path), &type),
              test_case.type != nullptr);
    if (test_case.type) {
      EXPECT_EQ(type, test_case.type);
    }
  }
  struct BytesCase {
    // A std::string because one row holds a NUL byte. Its given length of 7 keeps "bin", the NUL
    // and "ary", where a plain C string would end after "bin".
    std::string bytes;
    const char* type;
  };
  // Leading spaces and letter case do not hide HTML. Without a known start, a NUL byte makes the
  // content binary, and no bytes at all count as plain text.
  const BytesCase kBytes[] = {
      {"  <!DOCTYPE html><p>", "text/html"},
      {"<HTML>", "text/html"},
      {"\x89PNG\r\n\x1a\n....", "image/png"},
      {"GIF89a..", "image/gif"},
      {"\xff\xd8\xff\xe0", "image/jpeg"},
      {"%PDF-1.7", "application/pdf"},
      {"plain words\n", "text/plain"},
      {"", "text/plain"},
      {std::string("bin\0ary", 7), "application/octet-stream"},
  };
  for (const BytesCase& test_case : kBytes) {
    SCOPED_TRACE(test_case.bytes);
    EXPECT_EQ(SniffMimeType(test_case.bytes), test_case.type);
  }
}

TEST(FilenameUtilTest, PathsAndFileUrlsRoundTrip) {
  // The paths hold characters that mean something else in a URL. Left as they are, % would start
  // an escape, # a fragment and ? a query, and the way back would give another path.
  for (const char* path :
       {"/plain/path.txt", "/with space/and%percent", "/caf\xC3\xA9/#hash?q"}) {
    SCOPED_TRACE(path);
    GURL url = FilePathToFileURL(base::FilePath(path));
    ASSERT_TRUE(url.is_valid());
    EXPECT_TRUE(url.SchemeIs("file"));
    EXPECT_EQ(url.spec().find(' '), std::string::npos);
    base::FilePath back;
    ASSERT_TRUE(FileURLToFilePath(url, &back));
    EXPECT_EQ(back.value(), path);
  }
  base::FilePath unused;
  // Another scheme names no local file and has to be refused.
  EXPECT_FALSE(FileURLToFilePath(GURL("http://host/a"), &unused));
}

TEST(RedirectUtilTest, TheRequestAfterARedirect) {
  struct Case {
    const char* from;
    const char* method;
    const char* to;
    const char* new_method;
    // True for the POST that becomes a GET: the body goes, and Content-Type, which describes it,
    // goes too. The PUT stays a PUT and keeps both.
    bool clears_body;
    // Authorization survives from a.test to a.test, but must not be passed on to b.test.
    bool keeps_credentials;
  };
  const Case kCases[] = {
      {"https://a.test/x", "POST", "https://a.test/y", "GET", true, true},
      {"https://a.test/x", "PUT", "https://a.test/y", "PUT", false, true},
      {"https://a.test/x", "GET", "https://b.test/y", "GET", false, false},
  };
  for (const Case& test_case : kCases) {
    SCOPED_TRACE(test_case.to);
    RedirectInfo info;
    // The new method is an input here. The call is checked for what follows from it, not for
    // choosing it.
    info.new_method = test_case.new_method;
    info.new_url = GURL(test_case.to);
    HttpRequestHeaders headers;
    headers.SetHeader("Content-Type", "text/plain");
    headers.SetHeader("Authorization", "secret");
    headers.SetHeader("X-Drop", "1");
    HttpRequestHeaders modified;
    modified.SetHeader("X-Added", "2");
    bool clears = false;
    RedirectUtil::UpdateHttpRequest(GURL(test_case.from), test_case.method,
                                    info, std::vector<std::string>{"x-drop"},
                                    modified, &headers, &clears);
    EXPECT_EQ(clears, test_case.clears_body);
    EXPECT_EQ(headers.HasHeader("Content-Type"), !test_case.clears_body);
    EXPECT_EQ(headers.HasHeader("Authorization"), test_case.keeps_credentials);
    // The removal list says x-drop, so header names are matched without regard to case.
    EXPECT_FALSE(headers.HasHeader("X-Drop"));
    EXPECT_TRUE(headers.HasHeader("X-Added"));
  }
}

}  // namespace
}  // namespace net
