// Shadow trees through the real executable: a host lays out and paints
// its shadow tree, slots showing their nodes; each tree's sheets style it
// alone, `:host` and `::slotted()` rules reach the host and its slotted
// children below the document's rules, `::part()` rules the parts a tree
// shows or forwards, and inherited values flow through
// the host and the slot. Computed style, boxes, pixels and mouse input
// agree, before and after changes in a tree, a slot and an adopted sheet;
// trees share a sheet's rules only within one document and never over an
// imported sheet.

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
  // Each row's computed background, box and pixels at x=45/55, before and
  // after the changes (nullptr: as before).
  const std::string half_green = "rgb(0, 128, 0) 0,50 painted green/white";
  const struct {
    const char* row;
    std::string before;
    const char* after;
  } kRows[] = {
      {"encapsulated", half_green, "rgb(0, 128, 0) 0,100 painted green/green"},
      {"leak", "rgb(0, 0, 255) 0,100 painted blue/blue", nullptr},
      {"host", half_green, nullptr},
      {"overridden", half_green, nullptr},
      {"important", half_green, nullptr},
      {"slotted", half_green, nullptr},
      {"named", "rgb(0, 128, 0) 0,50 painted green/blue",
       "rgb(0, 128, 0) 50,50 painted blue/green"},
      {"fallback", half_green, nullptr},
      {"adopted", half_green, "rgb(0, 0, 255) 0,50 painted blue/white"},
      {"variables", half_green, nullptr},
      {"parts", half_green, nullptr},
      {"context", half_green, nullptr},
      {"exported", half_green, nullptr},
      {"part-before", "rgb(0, 128, 0) 0,100 painted green/white", nullptr},
      {"part-hover", "rgb(255, 0, 0) 0,50 painted red/white",
       half_green.c_str()},
      {"slotted-before", "rgb(0, 128, 0) 0,100 painted green/white", nullptr},
      {"slot-box", half_green, nullptr},
      {"ancestor", half_green, nullptr},
      {"inherits", "rgb(0, 0, 255) 0,400", nullptr},
  };
  std::string before;
  std::string after;
  for (const auto& row : kRows) {
    before += std::string(row.row) + ": " + row.before + "\n";
    after += std::string("changed ") + row.row + ": " +
             (row.after ? row.after : row.before) + "\n";
  }
  EXPECT_EQ(result.out,
            before +
                "second slot at 50,120; unassigned 0x0; slotted colour "
                "rgb(0, 128, 0); from point clicks/inner\n" +
                after +
                "click: tree inner, document clicks, tree light, document "
                "light\n"
                // Each document's trees take their own imports; an edit of
                // one tree's imported sheet reaches that tree alone.
                "sheets: rgb(0, 0, 255) rgb(0, 0, 255) / rgb(0, 128, 0) "
                "rgb(0, 128, 0)\n"
                "edited: rgb(0, 0, 255) rgb(0, 0, 255) / rgb(255, 0, 0) "
                "rgb(0, 128, 0)\n")
      << result.err;
}

}  // namespace
}  // namespace vireo
