// Canvas pixels through the real executable: the application under
// tests/apps draws with the 2D context, reads the pixels back at chosen
// points and checks captures and offscreen paints of canvases and images.

#include <gtest/gtest.h>

#include "tests/support/app_checks.h"

namespace vireo {
namespace {

TEST(PageCanvasAppTest, DrawsReadsBackAndPaintsCanvases) {
  test::ExpectAppChecksPass("page_canvas");
}

}  // namespace
}  // namespace vireo
