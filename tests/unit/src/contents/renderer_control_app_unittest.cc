// The web-contents members that act on the page's renderer, through the
// real executable: the application under tests/apps ends renderers, wakes
// hidden pages and sets the WebRTC preferences.

#include <gtest/gtest.h>

#include "tests/support/app_checks.h"

namespace vireo {
namespace {

TEST(RendererControlAppTest, IdsEndingThrottlingAndPreferences) {
  test::ExpectAppChecksPass("renderer_control");
}

}  // namespace
}  // namespace vireo
