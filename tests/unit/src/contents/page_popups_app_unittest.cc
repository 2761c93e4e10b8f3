// Windows a page opens, through the real executable: in the opener's
// renderer with their initial empty document at once, same-origin pages in
// them reachable, another origin's only through the proxy.

#include <gtest/gtest.h>

#include "tests/support/app_checks.h"

namespace vireo {
namespace {

TEST(PagePopupsAppTest, OpenedWindowsAreReachableWhileOfTheOpenersOrigin) {
  test::ExpectAppChecksPass("page_popups");
}

}  // namespace
}  // namespace vireo
