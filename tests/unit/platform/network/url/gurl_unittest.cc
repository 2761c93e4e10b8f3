#include "platform/network/url/gurl.h"

#include <gtest/gtest.h>

namespace {

TEST(GurlTest, SplitsSchemeHostAndPort) {
  struct Case {
    const char* spec;
    bool valid;
    const char* scheme;
    const char* host;
    const char* port;
    const char* path;
  } const cases[] = {
      {"https://User:pw@Example.COM:8443/a?b#c", true, "https", "example.com",
       "8443", "/a?b#c"},
      {"devtools://devtools/bundled/inspector.html", true, "devtools",
       "devtools", "", "/bundled/inspector.html"},
      {"http://[::1]:80/", true, "http", "[::1]", "80", "/"},
      {"file:///tmp/x", true, "file", "", "", "/tmp/x"},
      {"mailto:someone@example.com", true, "mailto", "", "",
       "someone@example.com"},
      {"HTTP://host", true, "http", "host", "", ""},
      {"no scheme here", false, "", "", "", ""},
      {":empty", false, "", "", "", ""},
      {"1http://x", false, "", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spec);
    GURL url(c.spec);
    EXPECT_EQ(url.is_valid(), c.valid);
    EXPECT_EQ(url.spec(), c.spec);
    EXPECT_EQ(url.scheme(), c.scheme);
    EXPECT_EQ(url.host(), c.host);
    EXPECT_EQ(url.port(), c.port);
    EXPECT_EQ(url.path(), c.path);
  }
}

}  // namespace
