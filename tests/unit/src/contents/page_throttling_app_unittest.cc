// A page's background throttling through the real executable: the
// application under tests/apps hides windows whose pages allow it or not.

#include <gtest/gtest.h>

#include "tests/support/app_checks.h"

namespace vireo {
namespace {

TEST(PageThrottlingAppTest, HiddenPagesStopUnlessThrottlingIsOff) {
  test::ExpectAppChecksPass("page_throttling");
}

}  // namespace
}  // namespace vireo
