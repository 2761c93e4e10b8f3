// The accessibility page through the real executable: served to the
// application's window with its data document and messages, out of a web
// page's reach.

#include <gtest/gtest.h>

#include "tests/support/app_checks.h"

namespace vireo {
namespace {

TEST(AccessibilityPageAppTest, ServesThePageAndKeepsWebPagesOut) {
  test::ExpectAppChecksPass("accessibility_page");
}

}  // namespace
}  // namespace vireo
