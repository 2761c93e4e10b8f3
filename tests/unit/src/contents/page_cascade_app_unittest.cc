// Cascade layers, @supports, @container and math functions in lengths
// through the real executable: every row's computed width and background
// and its painted pixels agree (layer order, unlayered and important
// rules across layers, sub-layers, conditions both ways, containers that
// match, miss, are named otherwise or absent, calc/min/max/clamp widths,
// a value nested past any real sheet's depth), mixes with the element's
// own colour and relative colours.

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
  const std::string own_green =
      "100px color(srgb 0 0.501961 0) painted green/green\n";
  EXPECT_EQ(
      result.out,
      "ordered: " + green + "unlayered: " + green + "important: " + green +
          "nested: " + green + "supported: " + green + "unsupported: " + blue +
          "selector: " + green + "wide: " + green + "narrow: " + blue +
          "named: " + green + "other-name: " + blue + "uncontained: " + blue +
          "oklch: 100px oklch(0.51975 0.17686 142.495) painted green/green\n"
          "mixed: 100px color(srgb 0 0.5 0) painted green/green\n"
          "current-mix: " +
          own_green + "relative: " + own_green +
          "relative-calc: 100px color(srgb 0 0.5 0) painted green/green\n"
          "relative-oklch: 100px oklch(0.51975 0.17686 142.495) painted "
          "green/green\n"
          "current-relative: " +
          own_green + "registered: " + green + "uninherited: " + green +
          "inherited: " + green + "calc: " + narrow_blue +
          "infinite: " + narrow_blue + "viewport: " + narrow_blue +
          "clamped: " + narrow_blue + "inline-em: " + narrow_blue +
          "layered-box: 50px rgb(0, 128, 0) painted green/white\n"
          "deep: " +
          green +
          "colours: lab(50 31.25 -10 / 0.5) | lch(40 30 none) | "
          "color(srgb 0.5 0 1) | color(xyz-d65 0.2 0.3 0.4) | "
          "oklab(0.539985 0.096203 -0.0928409) | "
          "oklch(0.539985 0.285449 326.643 / 0.6) | color(srgb 1 0 1) | "
          "color(srgb 0.76 0.82 0.88) | color(srgb 1 0 1 / 0.75)\n"
          "relative colours: color(srgb 0.5 0 0) | "
          "color(srgb 0.6 0.4 0.2 / 0.5) | color(srgb 0 1 0) | "
          "color(srgb 0 0 1) | oklch(0.6 0.2 250 / 0.5) | oklch(0.6 0.1 70) | "
          "color(srgb 1 0 0) | color(srgb 0.784314 0 0 / 0.5) | "
          "color(srgb 0.784314 0 0 / 0.5) | "
          "oklab(0.6 -0.068404 -0.187939 / 0.5)\n")
      << result.err;
}

}  // namespace
}  // namespace vireo
