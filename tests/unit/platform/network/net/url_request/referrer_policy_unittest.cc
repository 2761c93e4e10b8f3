// What each referrer policy sends, to the same origin, another origin and
// over a downgrade from a secure page, and how policy tokens and headers
// read.

#include "platform/network/net/url_request/referrer_policy.h"

#include <gtest/gtest.h>

#include <string>

namespace net {
namespace {

TEST(ReferrerPolicyTest, EachPolicyTrimsAsTheStandardSays) {
  const GURL page("https://a.test:8443/dir/page?q=1#part");
  const std::string full = "https://a.test:8443/dir/page?q=1";
  const std::string origin = "https://a.test:8443/";
  const GURL same("https://a.test:8443/other");
  const GURL cross("https://b.test/x");
  const GURL downgrade("http://b.test/x");
  const GURL loopback("http://127.0.0.1:9/x");
  struct Row {
    const char* token;
    std::string same, cross, downgrade;
  } rows[] = {
      {"no-referrer", "", "", ""},
      {"no-referrer-when-downgrade", full, full, ""},
      {"same-origin", full, "", ""},
      {"origin", origin, origin, origin},
      {"strict-origin", origin, origin, ""},
      {"origin-when-cross-origin", full, origin, origin},
      {"strict-origin-when-cross-origin", full, origin, ""},
      {"unsafe-url", full, full, full},
  };
  auto sent = [&](ReferrerPolicy policy, const GURL& target) {
    const GURL referrer = ReferrerForPolicy(page, policy, target);
    return referrer.is_valid() ? referrer.spec() : std::string();
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.token);
    const std::optional<ReferrerPolicy> policy =
        ReferrerPolicyFromToken(row.token);
    ASSERT_TRUE(policy);
    EXPECT_EQ(ReferrerPolicyToken(*policy), row.token);
    EXPECT_EQ(sent(*policy, same), row.same);
    EXPECT_EQ(sent(*policy, cross), row.cross);
    EXPECT_EQ(sent(*policy, downgrade), row.downgrade);
    // A loopback host is no downgrade.
    EXPECT_EQ(sent(*policy, loopback), row.cross);
  }
  // User information never leaves; a page that is no web page sends none.
  EXPECT_EQ(ReferrerForPolicy(GURL("https://u:p@a.test/p"), NEVER_CLEAR, cross)
                .spec(),
            "https://a.test/p");
  EXPECT_FALSE(
      ReferrerForPolicy(GURL("file:///home/x.html"), NEVER_CLEAR, cross)
          .is_valid());
}

TEST(ReferrerPolicyTest, TokensAndHeadersRead) {
  EXPECT_EQ(ReferrerPolicyFromToken(" Unsafe-URL "), NEVER_CLEAR);
  EXPECT_FALSE(ReferrerPolicyFromToken(""));
  EXPECT_FALSE(ReferrerPolicyFromToken("never"));
  // The last token known wins; unknown ones are fallbacks' places.
  EXPECT_EQ(ReferrerPolicyFromHeader("no-referrer, origin"), ORIGIN);
  EXPECT_EQ(ReferrerPolicyFromHeader("same-origin,future-policy"),
            CLEAR_ON_TRANSITION_CROSS_ORIGIN);
  EXPECT_FALSE(ReferrerPolicyFromHeader("future-policy"));
  EXPECT_FALSE(ReferrerPolicyFromHeader(""));
}

}  // namespace
}  // namespace net
