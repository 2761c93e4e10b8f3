// Offscreen pages through the real executable: the application under
// tests/apps paints pages without a window and checks their paint events.

#include <gtest/gtest.h>

#include "tests/support/app_checks.h"

namespace vireo {
namespace {

TEST(OffscreenPaintAppTest, PaintEventsCarryThePagesPixels) {
  test::ExpectAppChecksPass("offscreen_paint");
}

TEST(OffscreenPaintAppTest, AShortTextureRegionPaintsNothing) {
  test::ChildOptions options;
  options.env["VIREO_TEST_SHORT_FRAME_REGION"] = "1";
  test::ExpectAppChecksPass("offscreen_paint", options);
}

}  // namespace
}  // namespace vireo
