// Web locks through the real executable: an origin's windows in different
// renderers and their workers share them through the browser, which lets
// them go when a holder's window closes, its worker ends or its renderer
// dies.

#include <gtest/gtest.h>

#include "tests/support/app_checks.h"

namespace vireo {
namespace {

TEST(WebLocksAppTest, AnOriginsWindowsShareLocksThroughTheBrowser) {
  test::ExpectAppChecksPass("web_locks");
}

}  // namespace
}  // namespace vireo
