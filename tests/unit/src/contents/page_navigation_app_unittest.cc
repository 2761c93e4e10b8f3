// A page's own navigations through the real executable: the application
// under tests/apps follows links, sets its location, submits forms to a
// loopback server, moves through its history and asks beforeunload, and
// checks what the main script and the server see.

#include <gtest/gtest.h>

#include "tests/support/app_checks.h"

namespace vireo {
namespace {

TEST(PageNavigationAppTest, LinksLocationFormsAndHistoryNavigateThePage) {
  test::ExpectAppChecksPass("page_navigation");
}

}  // namespace
}  // namespace vireo
