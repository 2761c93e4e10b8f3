// Cascade layers, @supports, @container and math functions in lengths
// through the real executable: every row's computed width and background
// and its painted pixels agree (layer order, unlayered and important
// rules across layers, sub-layers, conditions both ways, containers that
// match, miss, are named otherwise or absent, calc/min/max/clamp widths,
// a value nested past any real sheet's depth).

#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

TEST(PageCascadeAppTest, ComputedStyleAndPaintAgreeOnConditionalRules) {
  test::ChildResult result =
      test::RunChild({test::VireoExecutable(),
                      test::SourceDir() + "/tests/apps/page_cascade"});
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  const std::string green = "100px rgb(0, 128, 0) painted green/green\n";
  const std::string blue = "100px rgb(0, 0, 255) painted blue/blue\n";
  const std::string narrow_blue = "50px rgb(0, 0, 255) painted blue/white\n";
  EXPECT_EQ(
      result.out,
      "ordered: " + green + "unlayered: " + green + "important: " + green +
          "nested: " + green + "supported: " + green + "unsupported: " + blue +
          "selector: " + green + "wide: " + green + "narrow: " + blue +
          "named: " + green + "other-name: " + blue + "uncontained: " + blue +
          "oklch: 100px oklch(51.975% 0.17686 142.495) painted green/green\n"
          "mixed: 100px color-mix(in srgb, rgb(0, 255, 0) 50%, black) "
          "painted green/green\n"
          "registered: " +
          green + "uninherited: " + green + "inherited: " + green +
          "calc: " + narrow_blue + "infinite: " + narrow_blue +
          "viewport: " + narrow_blue + "clamped: " + narrow_blue +
          "inline-em: " + narrow_blue +
          "layered-box: 50px rgb(0, 128, 0) painted green/white\n"
          "deep: " +
          green)
      << result.err;
}

}  // namespace
}  // namespace vireo
