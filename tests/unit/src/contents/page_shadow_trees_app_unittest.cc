// Shadow trees through the real executable: a host lays out and paints
// its shadow tree, slots showing their nodes; each tree's sheets style it
// alone, `:host` and `::slotted()` rules reach the host and its slotted
// children below the document's rules, and inherited values flow through
// the host and the slot. Computed style, boxes, pixels and mouse input
// agree, before and after changes in a tree, a slot and an adopted sheet.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

TEST(PageShadowTreesAppTest, TreesAreStyledLaidOutPaintedAndHit) {
  test::ChildResult result =
      test::RunChild({test::VireoExecutable(),
                      test::SourceDir() + "/tests/apps/page_shadow_trees"});
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  const std::string half_green = "rgb(0, 128, 0) 0,50 painted green/white\n";
  EXPECT_EQ(result.out,
            "encapsulated: " + half_green +
                "leak: rgb(0, 0, 255) 0,100 painted blue/blue\n"
                "host: " +
                half_green + "overridden: " + half_green +
                "important: " + half_green + "slotted: " + half_green +
                "named: rgb(0, 128, 0) 0,50 painted green/blue\n"
                "fallback: " +
                half_green + "adopted: " + half_green +
                "variables: " + half_green + "parts: " + half_green +
                "inherits: rgb(0, 0, 255) 0,400\n"
                "second slot at 50,120; unassigned 0x0; slotted colour "
                "rgb(0, 128, 0); from point clicks/inner\n"
                "changed encapsulated: rgb(0, 128, 0) 0,100 painted "
                "green/green\n"
                "changed leak: rgb(0, 0, 255) 0,100 painted blue/blue\n"
                "changed host: " +
                half_green + "changed overridden: " + half_green +
                "changed important: " + half_green +
                "changed slotted: " + half_green +
                "changed named: rgb(0, 128, 0) 50,50 painted blue/green\n"
                "changed fallback: " +
                half_green +
                "changed adopted: rgb(0, 0, 255) 0,50 painted blue/white\n"
                "changed variables: " +
                half_green + "changed parts: " + half_green +
                "changed inherits: rgb(0, 0, 255) 0,400\n"
                "click: tree inner, document clicks, tree light, document "
                "light\n")
      << result.err;
}

}  // namespace
}  // namespace vireo
