// Focus across iframes and shadow trees through the real executable
// (tests/apps/frame_focus): Tab order, the contents' focused frame, keys
// reaching it, and the retargeted active elements; windows' focus and blur
// events and hasFocus() across frames and renderers, and Tab through an
// iframe of another renderer.

#include <gtest/gtest.h>

#include "tests/support/app_checks.h"

namespace vireo {
namespace {

TEST(FrameFocusAppTest, FocusCrossesFramesAndShadowTrees) {
  test::ExpectAppChecksPass("frame_focus");
}

}  // namespace
}  // namespace vireo
