// State pseudo-classes through the real executable: hover and press from
// input the browser sends restyle the element under the mouse, focus and
// whether it shows (not after a press, after Tab and a script's focus),
// focus-within, and the live states of controls, the URL's target and
// custom elements defined later, in selectors and in computed style.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

TEST(PagePseudoAppTest, StatePseudoClassesFollowThePage) {
  test::ChildResult result = test::RunChild(
      {test::VireoExecutable(), test::SourceDir() + "/tests/apps/page_pseudo"});
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out,
            "before: rgb(0, 0, 0) false false false none false none\n"
            "hovered: rgb(0, 128, 0) true true false none false none\n"
            "pressed: rgb(255, 0, 0) true true true button false solid\n"
            "clicked, left: rgb(0, 0, 0) false false false button false solid\n"
            "tabbed: rgb(0, 0, 0) false false false field false solid\n"
            "controls: invalid=true,true then valid=true,true "
            "placeholder=false placeholder empty=true checked=false checked "
            "after click=true read-only=true,true,true default submit=true "
            "target=false target after hash=true,here defined=false,none "
            "defined later=true,inline script focus=field,true,true\n")
      << result.err;
}

}  // namespace
}  // namespace vireo
