/*
 * Table tests for the GURL parser: splitting into parts, canonical spelling, resolving against a
 * base, schemes registered at run time, and the referrer and file name taken from a URL. In the
 * tables where validity varies, an expected form that is empty generally stands for an invalid
 * result, and the spec is then not compared. Registered schemes live in state shared by the whole
 * process, so the test that adds them clears them before and after its cases.
 */
#include "platform/network/url/gurl.h"

#include <gtest/gtest.h>

#include "platform/network/url/url_util.h"

namespace {

TEST(GurlTest, SplitsSchemeHostAndPort) {
  struct Case {
    const char* spec;
    bool valid;
    const char* canonical;
    const char* scheme;
    const char* host;
    const char* port;
    const char* path;
  } const cases[] = {
      {"https://User:pw@Example.COM:8443/a?b#c", true,
       "https://User:pw@example.com:8443/a?b#c", "https", "example.com", "8443",
       "/a"},
      {"devtools://devtools/bundled/inspector.html", true,
       "devtools://devtools/bundled/inspector.html", "devtools", "devtools", "",
       "/bundled/inspector.html"},
      {"http://[::1]:81/", true, "http://[::1]:81/", "http", "[::1]", "81",
       "/"},
      // The scheme's default port is no port.
      {"http://[0:0::1]:80/", true, "http://[::1]/", "http", "[::1]", "", "/"},
      {"file:///tmp/x", true, "file:///tmp/x", "file", "", "", "/tmp/x"},
      {"mailto:someone@example.com", true, "mailto:someone@example.com",
       "mailto", "", "", "someone@example.com"},
      {"HTTP://host", true, "http://host/", "http", "host", "", "/"},
      {"no scheme here", false, "no scheme here", "", "", "", ""},
      {":empty", false, ":empty", "", "", "", ""},
      {"1http://x", false, "1http://x", "", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spec);
    GURL url(c.spec);
    EXPECT_EQ(url.is_valid(), c.valid);
    // The spec is compared for invalid URLs too: they hand back the text they were given, while
    // their parts read as empty.
    EXPECT_EQ(url.spec(), c.canonical);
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
      {"http://h?#", "", "", "h", "/", "", "", true, true},
      {"http://h/p#f?notquery", "", "", "h", "/p", "", "f?notquery", false,
       true},
      {"http://h/p?q=1/2#", "", "", "h", "/p", "q=1/2", "", true, true},
      {"http://a@b@h/x", "a%40b", "", "h", "/x", "", "", false, false},
      {"http://h\\p", "", "", "h", "/p", "", "", false, false},
      {"mailto:x@y?subject=hi", "", "", "", "x@y", "subject=hi", "", true,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spec);
    // The last @ ends the user info, so in "a@b@h" the host is h and the earlier @ is written as
    // %40. The first # starts the fragment, and a ? after it is plain text, which is why
    // "#f?notquery" gives no query.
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

// Canonical forms by the URL standard; an empty `canonical` is an invalid
// URL.
TEST(GurlTest, CanonicalisesAsTheUrlStandard) {
  struct Case {
    const char* spec;
    const char* canonical;
  } const cases[] = {
      // Dot segments, plain and percent-encoded in any case.
      {"http://h/a/../b", "http://h/b"},
      {"http://h/a/%2e%2E/b", "http://h/b"},
      {"http://h/a/.%2e/b", "http://h/b"},
      {"http://h/a/%2E/b", "http://h/a/b"},
      {"http://h/../../x", "http://h/x"},
      // Backslashes are slashes in special schemes only.
      {"http://h\\a\\..\\b", "http://h/b"},
      {"plain://Host/a/../b\\c", "plain://Host/b\\c"},
      {"plain://h/a/%2e%2e/b", "plain://h/b"},
      // Hosts: IPv4 forms, IPv6, IDNA, forbidden code points.
      {"http://0x7f.1/", "http://127.0.0.1/"},
      {"http://192.168.0.257/", ""},
      {"http://[::1", ""},
      {"http://B\xC3\x9C"
       "CHER.example/",
       "http://xn--bcher-kva.example/"},
      {"http://ex ample.com/", ""},
      // Ports.
      {"ws://h:80/", "ws://h/"},
      {"http://a:99999/", ""},
      // File URLs.
      {"file://localhost/etc/hosts", "file:///etc/hosts"},
      {"file:///tmp/a/%2E%2e/x", "file:///tmp/x"},
      {"file:\\\\\\tmp\\x", "file:///tmp/x"},
      // Leading and trailing spaces go, tabs and line breaks anywhere.
      {" \thttp://h/a\tb\n ", "http://h/ab"},
      {"http://h/%zz/\xC3\xA9", "http://h/%zz/%C3%A9"},
      {"http://h/a b?c d#e f", "http://h/a%20b?c%20d#e%20f"},
      {"about:blank", "about:blank"},
      {"javascript:alert(1)", "javascript:alert(1)"},
      // A path beginning with an empty segment, without a host, keeps a
      // "/." before it, so that it is no host when read again.
      {"sc:/.//p", "sc:/.//p"},
      {"sc:/a/..//p", "sc:/.//p"},
      {"sc://h//p", "sc://h//p"},
      {"", ""},
      {"http://", ""},
  };
  // Invalid escapes such as %zz stay as they are, while a raw é becomes %C3%A9. In "sc:/a/..//p"
  // the segment a and the dots cancel out and leave "//p", which is why "/." has to be put in
  // front.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spec);
    GURL url(c.spec);
    EXPECT_EQ(url.is_valid(), *c.canonical != '\0');
    if (url.is_valid()) {
      EXPECT_EQ(url.spec(), c.canonical);
    }
  }
}

// A relative path replaces what follows the base's last slash: against /a/b/c, "d" gives /a/b/d
// and "../d" gives /a/d. "?z" replaces the query, "#g" keeps it, and an empty reference drops just
// the fragment. A mailto base has no hierarchy to resolve "y" in, so the result is invalid, but an
// absolute URL works even with a base that is invalid.
TEST(GurlTest, ResolvesAgainstABase) {
  struct Case {
    const char* base;
    const char* relative;
    const char* resolved;  // Empty when invalid.
  } const cases[] = {
      {"app://host:8/dir/page.html?q", "other.html",
       "app://host:8/dir/other.html"},
      {"app://host:8/dir/page.html?q", "/root", "app://host:8/root"},
      {"app://host:8/dir/page.html?q", "https://else.test/x",
       "https://else.test/x"},
      {"http://h/a/b/c?q#f", "d", "http://h/a/b/d"},
      {"http://h/a/b/c?q#f", "../d", "http://h/a/d"},
      {"http://h/a/b/c?q#f", "%2e%2e/x", "http://h/a/x"},
      {"http://h/a/b/c?q#f", "..", "http://h/a/"},
      {"http://h/a/b/c?q#f", "//o/p", "http://o/p"},
      {"http://h/a/b/c?q#f", "\\\\o\\p", "http://o/p"},
      {"http://h/a/b/c?q#f", "?z", "http://h/a/b/c?z"},
      {"http://h/a/b/c?q#f", "#g", "http://h/a/b/c?q#g"},
      {"http://h/a/b/c?q#f", "", "http://h/a/b/c?q"},
      // Its own scheme names the base's: still relative.
      {"http://h/a/b/c?q#f", "http:d", "http://h/a/b/d"},
      {"http://h/a/b/c?q#f", "mailto:x", "mailto:x"},
      {"mailto:x", "y", ""},
      {"not a url", "y", ""},
      {"not a url", "http://h/", "http://h/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.base) + " + " + c.relative);
    GURL url = GURL(c.base).Resolve(c.relative);
    EXPECT_EQ(url.is_valid(), *c.resolved != '\0');
    if (url.is_valid()) {
      EXPECT_EQ(url.spec(), c.resolved);
    }
  }
}

// A scheme the application registers as standard reads as the special
// schemes do; an unregistered one stays non-special.
TEST(GurlTest, RegisteredStandardSchemesAreCanonical) {
  // Starts from a known set of schemes, so that a registration made earlier in the process can't
  // change the results.
  url::ClearSchemesForTesting();
  url::AddStandardScheme("app", url::SCHEME_WITH_HOST);
  url::AddStandardScheme("full",
                         url::SCHEME_WITH_HOST_PORT_AND_USER_INFORMATION);
  struct Case {
    // With a base of the same scheme, "app:rel" is a relative path and lands in /dir/. With an
    // http base it is read on its own, and "rel" becomes the host.
    const char* base;  // Null for none.
    const char* spec;
    const char* canonical;  // Empty when invalid.
  } const cases[] = {
      {nullptr, "app://bundle/../secret.txt", "app://bundle/secret.txt"},
      {nullptr, "app://bundle/%2e%2e/secret.txt", "app://bundle/secret.txt"},
      {nullptr, "app://bundle/.%2E/secret.txt", "app://bundle/secret.txt"},
      {nullptr, "app://bundle\\..\\secret.txt", "app://bundle/secret.txt"},
      {nullptr, "APP://Bundle/x/%2E/y?q#f", "app://bundle/x/y?q#f"},
      {nullptr, "app:bundle/x", "app://bundle/x"},
      {nullptr, "app://", ""},
      // No port is this scheme's default.
      {nullptr, "app://u:p@bundle:8080/x", "app://u:p@bundle:8080/x"},
      {nullptr, "app://bundle:80/x", "app://bundle:80/x"},
      {nullptr, "app://bundle:443/x", "app://bundle:443/x"},
      {"app://bundle:80/dir/", "x", "app://bundle:80/dir/x"},
      {nullptr, "plain://bundle/%2e%2e/a\\..\\b", "plain://bundle/a\\..\\b"},
      {"app://bundle/dir/page.html", "../../x", "app://bundle/x"},
      {"app://bundle/dir/page.html", "\\y", "app://bundle/y"},
      {"app://bundle/dir/page.html", "//other/z", "app://other/z"},
      {"app://bundle/dir/page.html", "app:rel", "app://bundle/dir/rel"},
      {"app://bundle/dir/page.html", "?q", "app://bundle/dir/page.html?q"},
      {"app://bundle/dir/page.html", "https://else/", "https://else/"},
      // Another scheme's base is not read.
      {"http://h/dir/", "app:rel", "app://rel/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spec);
    GURL url = c.base ? GURL(c.base).Resolve(c.spec) : GURL(c.spec);
    EXPECT_EQ(url.is_valid(), *c.canonical != '\0');
    if (url.is_valid()) {
      EXPECT_EQ(url.spec(), c.canonical);
    }
  }
  // Checks the separate parts as well, since a right spec alone would not show that the parts are
  // cut at the right places.
  GURL url("app://Bundle/a/b.txt?q#f");
  EXPECT_EQ(url.scheme(), "app");
  EXPECT_EQ(url.host(), "bundle");
  EXPECT_EQ(url.path(), "/a/b.txt");
  EXPECT_EQ(url.query(), "q");
  EXPECT_EQ(url.ref(), "f");
  // The scheme list outlives this test, so "app" must be removed again or other tests in the
  // process would read it as standard.
  url::ClearSchemesForTesting();
}

// A referrer loses its user info and fragment, and the ftp, file and invalid URLs here give an
// empty one. GetWithoutRef removes the fragment alone, so u:p stays. The file name is the last
// path segment without the query: /a/b.html?q=1 gives "b.html", and a path ending in a slash gives
// none.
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
