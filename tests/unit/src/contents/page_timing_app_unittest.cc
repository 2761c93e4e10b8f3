// The timeline of a page's own load and its subresources, through the
// real executable: the application under tests/apps loads a page with a
// script, a sheet, images, an iframe, a fetch and an XMLHttpRequest from a
// loopback server (one image of another origin without its allowance) and
// checks the entries, observers, the buffer and the navigation types.

#include <gtest/gtest.h>

#include "tests/support/app_checks.h"

namespace vireo {
namespace {

TEST(PageTimingAppTest, LoadsShowOnTheTimelineAsTheirOriginAllows) {
  test::ExpectAppChecksPass("page_timing");
}

}  // namespace
}  // namespace vireo
