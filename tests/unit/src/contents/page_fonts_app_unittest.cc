// Web fonts through the real executable: the application under tests/apps
// loads faces from @font-face rules, script-made faces (URL, WOFF, bytes,
// two weights) and another origin's, checks document.fonts with its events,
// the text's widths in layout, canvas and ranges, its paint, fillText's
// maxWidth, and a table of damaged font files the renderer must survive.

#include <gtest/gtest.h>

#include "tests/support/app_checks.h"

namespace vireo {
namespace {

TEST(PageFontsAppTest, WebFontsLoadAndDrawTheirText) {
  test::ExpectAppChecksPass("page_fonts");
}

}  // namespace
}  // namespace vireo
