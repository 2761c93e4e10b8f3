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
       "8443", "/a"},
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

TEST(GurlTest, SplitsUserInfoQueryAndFragment) {
  struct Case {
    const char* spec;
    const char* username;
    const char* password;
    const char* host;
    const char* path;
    const char* query;
    const char* ref;
    bool has_query;
    bool has_ref;
  } const cases[] = {
      {"https://User:pw@Example.COM:8443/a?b#c", "User", "pw", "example.com",
       "/a", "b", "c", true, true},
      {"http://me@h/", "me", "", "h", "/", "", "", false, false},
      {"http://h?#", "", "", "h", "", "", "", true, true},
      {"http://h/p#f?notquery", "", "", "h", "/p", "", "f?notquery", false,
       true},
      {"http://h/p?q=1/2#", "", "", "h", "/p", "q=1/2", "", true, true},
      {"http://a@b@h/x", "a@b", "", "h", "/x", "", "", false, false},
      {"http://h\\p", "", "", "h", "\\p", "", "", false, false},
      {"mailto:x@y?subject=hi", "", "", "", "x@y", "subject=hi", "", true,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spec);
    GURL url(c.spec);
    EXPECT_TRUE(url.is_valid());
    EXPECT_EQ(url.username(), c.username);
    EXPECT_EQ(url.password(), c.password);
    EXPECT_EQ(url.host(), c.host);
    EXPECT_EQ(url.path(), c.path);
    EXPECT_EQ(url.query(), c.query);
    EXPECT_EQ(url.ref(), c.ref);
    EXPECT_EQ(url.has_query(), c.has_query);
    EXPECT_EQ(url.has_ref(), c.has_ref);
  }
}

}  // namespace

namespace {

TEST(GurlReferrerTest, ReferrersAndFileNames) {
  struct Case {
    const char* url;
    const char* referrer;
    const char* without_ref;
    const char* file_name;
  } cases[] = {
      {"https://u:p@h/p#f", "https://h/p", "https://u:p@h/p", "p"},
      {"http://h:8080/a/b.html?q=1#x#y", "http://h:8080/a/b.html?q=1",
       "http://h:8080/a/b.html?q=1", "b.html"},
      {"ftp://h/", "", "ftp://h/", ""},
      {"file:///tmp/page.html", "", "file:///tmp/page.html", "page.html"},
      {"not a url", "", "not a url", ""},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.url);
    GURL url(test_case.url);
    EXPECT_EQ(url.GetAsReferrer().spec(), test_case.referrer);
    EXPECT_EQ(url.GetWithoutRef().spec(), test_case.without_ref);
    EXPECT_EQ(url.ExtractFileName(), test_case.file_name);
  }
}

}  // namespace

namespace {

TEST(GurlTest, ResolvesAgainstABase) {
  const GURL base("app://host:8/dir/page.html?q");
  struct Case {
    const char* relative;
    const char* resolved;
  };
  const Case kCases[] = {
      {"other.html", "app://host:8/dir/other.html"},
      {"/root", "app://host:8/root"},
      {"https://else.test/x", "https://else.test/x"},
  };
  for (const Case& test_case : kCases) {
    SCOPED_TRACE(test_case.relative);
    EXPECT_EQ(base.Resolve(test_case.relative).spec(), test_case.resolved);
  }
}

}  // namespace
