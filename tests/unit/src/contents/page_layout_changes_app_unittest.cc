// Layout queries between two changes reuse the last layout, and styles are
// made again only under what changed: every kind of write a layout depends
// on (the tree, attributes, sheets, states, the pointer, the window's size,
// animations and transitions moving with the frames, an image arriving,
// and changes that restyle siblings or structure) must show in the
// next read, through the real executable.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

TEST(PageLayoutChangesAppTest, EveryWriteShowsInTheNextRead) {
  test::ChildResult result =
      test::RunChild({test::VireoExecutable(),
                      test::SourceDir() + "/tests/apps/page_layout_changes"});
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out,
            "attribute: seen\n"
            "class list: seen\n"
            "inline style: seen\n"
            "text data: seen\n"
            "insertion: seen\n"
            "removal: seen\n"
            "markup: seen\n"
            "sheet rule: seen\n"
            "sheet disabled: seen\n"
            "adopted sheet: seen\n"
            "checked: seen\n"
            "focus: seen\n"
            "animation seek: seen\n"
            "sibling: seen\n"
            "structure: seen\n"
            "sheet removed: seen\n"
            "element variable: seen\n"
            "root variable: seen\n"
            "image: seen\n"
            "transition: seen\n"
            "scroll: seen\n"
            "hover: seen\n"
            "resize: seen\n")
      << result.err;
}

}  // namespace
}  // namespace vireo
