// A document's origin, secure-context state and fetchable schemes follow
// the renderer's scheme registry.

#include "platform/blink/renderer/security_origin.h"

#include <gtest/gtest.h>

#include "platform/base/command_line.h"
#include "platform/network/public/cpp/secure_origin_allowlist.h"
#include "platform/network/url/url_util.h"

namespace blink {
namespace {

TEST(SecurityOriginTest, OriginsFollowTheSchemeRegistry) {
  // The registry is shared by the whole process, so it is cleared here and again at the end to
  // keep these schemes out of other tests.
  url::ClearSchemesForTesting();
  // "app" gets all three registrations and "std" just the first, which separates their effects: a
  // standard scheme has a host in its origin, while secure contexts and fetching need their own
  // entries. The unregistered "plain" has the origin "null".
  url::AddStandardScheme("app", url::SCHEME_WITH_HOST);
  url::AddSecureScheme("app");
  url::AddCorsEnabledScheme("app");
  url::AddStandardScheme("std", url::SCHEME_WITH_HOST);
  struct Case {
    const char* url;
    const char* origin;
    bool secure;
    bool fetch;
  } cases[] = {
      {"app://host/index.html", "app://host", true, true},
      {"std://host:8/a", "std://host:8", false, false},
      {"plain://host/a", "null", false, false},
      {"https://example.test/", "https://example.test", true, true},
      {"http://example.test/", "http://example.test", false, true},
      {"http://localhost:9/", "http://localhost:9", true, true},
      {"http://127.0.0.1/", "http://127.0.0.1", true, true},
      {"file:///tmp/a.html", "file://", true, false},
      {"data:text/html,x", "null", false, true},
      {"about:blank", "null", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    const GURL url(c.url);
    EXPECT_EQ(SerializedOriginOf(url), c.origin);
    EXPECT_EQ(IsSecureContextUrl(url), c.secure);
    EXPECT_EQ(SchemeAllowsFetch(url.scheme()), c.fetch);
  }
  url::ClearSchemesForTesting();
}

// A renderer reads the allow-list the browser appended to its command line.
TEST(SecurityOriginTest, AllowlistedOriginsAreSecure) {
  // Four entries give two origins: the space before the second is dropped, "not a url" is skipped,
  // and the last one reduces to the first's origin.
  const char* argv[] = {
      "vireo",
      "--secure-origin-allowlist=http://dev.test:8080, http://b.test,"
      "not a url,http://dev.test:8080/again"};
  base::CommandLine::Reset();
  base::CommandLine::Init(2, argv);
  // Reset after the new command line is in place, so the list read next comes from this switch.
  network::ResetSecureOriginAllowlistForTesting();
  EXPECT_EQ(
      network::GetSecureOriginAllowlist(),
      (std::vector<std::string>{"http://dev.test:8080", "http://b.test"}));
  EXPECT_TRUE(IsSecureContextUrl(GURL("http://dev.test:8080/page.html")));
  EXPECT_TRUE(IsSecureContextUrl(GURL("http://b.test/")));
  // Another port is another origin.
  EXPECT_FALSE(IsSecureContextUrl(GURL("http://dev.test/")));
  EXPECT_FALSE(IsSecureContextUrl(GURL("http://c.test/")));
  // The added URL has a path, yet it covers its whole origin.
  network::AddSecureOriginAllowlistEntry(GURL("http://c.test/x"));
  EXPECT_TRUE(IsSecureContextUrl(GURL("http://c.test/")));
  base::CommandLine::Reset();
  network::ResetSecureOriginAllowlistForTesting();
  // With both resets done the entry no longer counts, so nothing leaks into later tests.
  EXPECT_FALSE(IsSecureContextUrl(GURL("http://b.test/")));
}

}  // namespace
}  // namespace blink
