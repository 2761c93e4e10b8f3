// The Referer a page's requests carry, through the real executable: the
// application under tests/apps sets policies by header, meta element,
// link attributes, window features and fetch options, and a loopback
// server records what each request carried.

#include <gtest/gtest.h>

#include "tests/support/app_checks.h"

namespace vireo {
namespace {

TEST(PageReferrersAppTest, RequestsCarryTheReferrerTheirPolicyAllows) {
  test::ExpectAppChecksPass("page_referrers");
}

}  // namespace
}  // namespace vireo
