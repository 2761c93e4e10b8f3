// A page's window through the real executable: the application under
// tests/apps checks the window its scripts see and that a context-isolated
// preload's objects stay out of the page's reach.

#include <gtest/gtest.h>

#include "tests/support/app_checks.h"

namespace vireo {
namespace {

TEST(PageWindowAppTest, PagesGetAWindowAndCannotReachThePreload) {
  test::ExpectAppChecksPass("page_window");
}

}  // namespace
}  // namespace vireo
