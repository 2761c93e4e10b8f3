/*
 * Table-driven checks of URLPattern: turning pattern text into a ParseResult, matching GURLs
 * against a parsed pattern, and comparing two patterns. Parse() comes before MatchesURL(), and the
 * scheme mask given to the constructor bears on both steps. The two tables build a new URLPattern
 * for each row, so no row depends on the one before it.
 */
#include "platform/extensions/url_pattern.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/network/url/gurl.h"

namespace extensions {
namespace {

using Result = URLPattern::ParseResult;

TEST(URLPatternTest, ParseResults) {
  struct Case {
    const char* pattern;
    Result result;
  } cases[] = {
      {"<all_urls>", Result::kSuccess},
      {"http://example.com/*", Result::kSuccess},
      {"*://*/*", Result::kSuccess},
      {"https://*.example.com:8443/a*b", Result::kSuccess},
      {"http://127.0.0.1:*/x", Result::kSuccess},
      {"file:///home/*", Result::kSuccess},
      {"HTTP://Example.COM/", Result::kSuccess},
      {"example.com/*", Result::kMissingSchemeSeparator},
      {"1ttp://example.com/", Result::kInvalidScheme},
      {"ht tp://example.com/", Result::kInvalidScheme},
      {"http:/example.com/", Result::kWrongSchemeSeparator},
      {"http://example.com", Result::kEmptyPath},
      {"http:///path", Result::kEmptyHost},
      {"http://foo.*.com/", Result::kInvalidHostWildcard},
      {"http://*foo.com/", Result::kInvalidHostWildcard},
      {"http://example.com:port/", Result::kInvalidPort},
      {"http://example.com:/", Result::kInvalidPort},
      {"http://example.com:70000/", Result::kInvalidPort},
      {"http://a b/", Result::kInvalidHost},
  };
  for (const Case& c : cases) {
    URLPattern pattern(URLPattern::kSchemeAll);
    EXPECT_EQ(pattern.Parse(c.pattern), c.result) << c.pattern;
    EXPECT_EQ(pattern.GetAsString(), c.pattern);
    if (c.result != Result::kSuccess) {
      EXPECT_FALSE(pattern.MatchesURL(GURL("http://example.com/")));
      EXPECT_STRNE(URLPattern::GetParseResultString(c.result),
                   URLPattern::GetParseResultString(Result::kSuccess));
    }
  }
}

TEST(URLPatternTest, SchemeMaskRefusesOtherSchemes) {
  URLPattern http_only(URLPattern::kSchemeHttp);
  // A well-formed scheme outside the mask gives the same result as a malformed one such as "1ttp".
  EXPECT_EQ(http_only.Parse("https://a/*"), Result::kInvalidScheme);
  // "<all_urls>" names no scheme for the mask to refuse, so the mask narrows it at match time
  // instead: http passes and https does not.
  EXPECT_EQ(http_only.Parse("<all_urls>"), Result::kSuccess);
  EXPECT_TRUE(http_only.MatchesURL(GURL("http://a/")));
  EXPECT_FALSE(http_only.MatchesURL(GURL("https://a/")));
}

TEST(URLPatternTest, Matching) {
  // Many rows form near pairs that pin a boundary. "*.a.test" takes a.test itself and b.c.a.test
  // but not xa.test. A pattern without a port takes 8080, and port 80 matches an http URL that
  // names none. A "?" is literal, so "a?b" refuses "axb", and the query belongs to the matched
  // path, so "p*" takes "p?q=1".
  struct Case {
    const char* pattern;
    const char* url;
    bool matches;
  } cases[] = {
      {"<all_urls>", "http://a.test/x", true},
      {"<all_urls>", "file:///etc/hosts", true},
      {"<all_urls>", "custom://thing/path", true},
      {"*://*/*", "https://a.test/", true},
      {"*://*/*", "wss://a.test/socket", true},
      {"*://*/*", "file:///x", false},
      {"*://*/*", "custom://a/", false},
      {"http://a.test/*", "https://a.test/", false},
      {"http://a.test/*", "http://A.TEST/path", true},
      {"http://a.test/*", "http://b.a.test/", false},
      {"http://*.a.test/*", "http://a.test/", true},
      {"http://*.a.test/*", "http://b.c.a.test/", true},
      {"http://*.a.test/*", "http://xa.test/", false},
      {"http://a.test/*", "http://a.test:8080/", true},
      {"http://a.test:8080/*", "http://a.test:8080/", true},
      {"http://a.test:8080/*", "http://a.test:8081/", false},
      {"http://a.test:80/*", "http://a.test/", true},
      {"http://a.test:*/*", "http://a.test:1/", true},
      {"http://a.test/script.js", "http://a.test/script.js", true},
      {"http://a.test/script.js", "http://a.test/script.jsx", false},
      {"http://a.test/*.js", "http://a.test/dir/app.js", true},
      {"http://a.test/*.js", "http://a.test/app.css", false},
      {"http://a.test/a?b", "http://a.test/a?b", true},
      {"http://a.test/a?b", "http://a.test/axb", false},
      {"http://a.test/p*", "http://a.test/p?q=1", true},
      {"http://a.test/*", "http://a.test/#frag", true},
      {"file:///tmp/*", "file:///tmp/x.txt", true},
      {"file:///tmp/*", "file:///etc/x.txt", false},
      {"http://127.0.0.1/*", "http://127.0.0.1:41234/y", true},
  };
  for (const Case& c : cases) {
    URLPattern pattern(URLPattern::kSchemeAll);
    // Stops the test at a pattern that does not parse, because a match result would then say
    // nothing; a wrong match below still lets the other rows run.
    ASSERT_EQ(pattern.Parse(c.pattern), Result::kSuccess) << c.pattern;
    EXPECT_EQ(pattern.MatchesURL(GURL(c.url)), c.matches)
        << c.pattern << " against " << c.url;
  }
}

TEST(URLPatternTest, OrdersByText) {
  URLPattern a(URLPattern::kSchemeAll);
  URLPattern b(URLPattern::kSchemeAll);
  a.Parse("http://a/*");
  b.Parse("http://b/*");
  EXPECT_TRUE(a < b);
  EXPECT_FALSE(b < a);
  // Parsing again replaces the earlier text. Both patterns have the same mask, so equal text makes
  // them equal.
  b.Parse("http://a/*");
  EXPECT_TRUE(a == b);
}

}  // namespace
}  // namespace extensions
