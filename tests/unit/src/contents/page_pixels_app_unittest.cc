// A page's pixels through the real executable: the application under
// tests/apps captures laid-out pages and checks their pixels.

#include <gtest/gtest.h>

#include "tests/support/app_checks.h"

namespace vireo {
namespace {

TEST(PagePixelsAppTest, CapturesShowTheLaidOutPage) {
  test::ExpectAppChecksPass("page_pixels");
}

}  // namespace
}  // namespace vireo
