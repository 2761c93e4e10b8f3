// A page's screen, window place and visual viewport through the real
// executable: the application under tests/apps moves, resizes and
// emulates its window and checks what the page and its frame see.

#include <gtest/gtest.h>

#include "tests/support/app_checks.h"

namespace vireo {
namespace {

TEST(PageScreenAppTest, PagesSeeTheirWindowDisplayAndEmulation) {
  test::ExpectAppChecksPass("page_screen");
}

}  // namespace
}  // namespace vireo
