// A page's stylesheets and computed style through the real executable: the
// application under tests/apps loads links through a protocol handler,
// checks @import, the cascade, the object model, inline style and the load
// event, and resizes its window and switches the colour scheme under the
// page's media queries.

#include <gtest/gtest.h>

#include "tests/support/app_checks.h"

namespace vireo {
namespace {

TEST(PageStyleAppTest, StylesheetsCascadeAndMediaQueriesFollowTheWindow) {
  test::ExpectAppChecksPass("page_style");
}

}  // namespace
}  // namespace vireo
