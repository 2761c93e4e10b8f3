// SVG drawings through the real executable: the application under
// tests/apps/page_svg checks element classes, geometry, matrices, animated
// attributes, client boxes and hit tests against known answers, in the
// page's world and a preload's.

#include <gtest/gtest.h>

#include "tests/support/app_checks.h"

namespace vireo {
namespace {

TEST(PageSvgAppTest, DrawingsMeasureAsChartCodeExpects) {
  test::ExpectAppChecksPass("page_svg");
}

}  // namespace
}  // namespace vireo
