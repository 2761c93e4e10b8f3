// Windows and frames a page's scripts reach, through the real executable:
// the application under tests/apps decides the page's window.open, and
// checks opener, closing, messages and iframes from both sides.

#include <gtest/gtest.h>

#include "tests/support/app_checks.h"

namespace vireo {
namespace {

TEST(PageWindowsAppTest, PagesOpenWindowsAndReachTheirFrames) {
  test::ExpectAppChecksPass("page_windows");
}

}  // namespace
}  // namespace vireo
