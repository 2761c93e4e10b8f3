// A page's pixels through the real executable: the application under
// tests/apps captures laid-out pages and checks their pixels.

#include <gtest/gtest.h>

#include <chrono>

#include "tests/support/app_checks.h"

namespace vireo {
namespace {

// Some thirty pages, each in a window of its own, one after another: in
// three parts, each a test of its own.
void ExpectPixelChecksPass(const char* half) {
  test::ChildOptions options;
  options.env["PIXEL_CHECKS"] = half;
  options.timeout = std::chrono::seconds(90);
  test::ExpectAppChecksPass("page_pixels", options);
}

TEST(PagePixelsAppTest, CapturesShowTheLaidOutPage) {
  ExpectPixelChecksPass("layout");
}

TEST(PagePixelsAppTest, ControlsEffectsAndUtilityClassesShowInCaptures) {
  ExpectPixelChecksPass("utilities");
}

TEST(PagePixelsAppTest, ImagesInputAndScrollsShowInCaptures) {
  ExpectPixelChecksPass("images");
}

}  // namespace
}  // namespace vireo
