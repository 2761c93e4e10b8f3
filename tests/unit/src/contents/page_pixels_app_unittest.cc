// A page's pixels through the real executable: the application under
// tests/apps captures laid-out pages and checks their pixels.

#include <gtest/gtest.h>

#include <chrono>

#include "tests/support/app_checks.h"

namespace vireo {
namespace {

TEST(PagePixelsAppTest, CapturesShowTheLaidOutPage) {
  test::ChildOptions options;
  // Some twenty pages, each in a window of its own, one after another.
  options.timeout = std::chrono::seconds(90);
  test::ExpectAppChecksPass("page_pixels", options);
}

}  // namespace
}  // namespace vireo
