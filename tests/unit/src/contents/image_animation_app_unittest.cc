// Animated images in pages through the real executable: the application
// under tests/apps captures a playing GIF under each animation policy.

#include <gtest/gtest.h>

#include <chrono>

#include "tests/support/app_checks.h"

namespace vireo {
namespace {

TEST(ImageAnimationAppTest, ImagesPlayAsThePolicySays) {
  test::ChildOptions options;
  options.timeout = std::chrono::seconds(90);
  test::ExpectAppChecksPass("image_animation", options);
}

}  // namespace
}  // namespace vireo
