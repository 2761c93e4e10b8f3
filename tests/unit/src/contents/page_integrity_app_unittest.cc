// Subresource integrity through the real executable: the application
// under tests/apps loads scripts, module scripts, style sheets and fetches
// whose bodies match or miss their digests, from its origin and another.

#include <gtest/gtest.h>

#include "tests/support/app_checks.h"

namespace vireo {
namespace {

TEST(PageIntegrityAppTest, BodiesRunOnlyWhenTheyMatchTheirDigests) {
  test::ExpectAppChecksPass("page_integrity");
}

}  // namespace
}  // namespace vireo
