/*
 * Checks how DataURL::Parse splits a data URL into MIME type, charset and data, with one table row
 * for each URL.
 */
#include "platform/network/net/base/data_url.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/network/url/gurl.h"

namespace net {
namespace {

TEST(DataURLTest, TheFragmentEndsTheDataAndEscapesAreData) {
  struct Case {
    const char* url;
    bool parses;
    const char* mime_type;
    const char* charset;
    std::string data;
  } const kCases[] = {
      {"data:,hello", true, "text/plain", "", "hello"},
      {"data:text/html;charset=UTF-8,%3Cp%3E", true, "text/html", "utf-8",
       "<p>"},
      // An escaped '#' is part of the data; the URL's own ends it.
      {"data:image/svg+xml,fill='%23f00'#frag", true, "image/svg+xml", "",
       "fill='#f00'"},
      {"data:text/plain;base64,aGk=#x", true, "text/plain", "", "hi"},
      {"data:text/plain;base64,aGk", false, "", "", ""},
      {"data:nocomma", false, "", "", ""},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.url);
    std::string mime_type;
    std::string charset;
    std::string data;
    ASSERT_EQ(DataURL::Parse(GURL(test.url), &mime_type, &charset, &data),
              test.parses);
    // The outputs are compared only after a successful parse, so what a failed one leaves in them
    // is not pinned down. For base64 "aGk", which lacks its padding, and for a URL without a
    // comma, only the false result counts.
    if (test.parses) {
      EXPECT_EQ(mime_type, test.mime_type);
      EXPECT_EQ(charset, test.charset);
      EXPECT_EQ(data, test.data);
    }
  }
}

}  // namespace
}  // namespace net
