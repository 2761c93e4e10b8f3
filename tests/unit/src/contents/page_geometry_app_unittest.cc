// Element geometry through the real executable: computed sizes, margins
// and paddings are the layout's used pixels, offsets count from the offset
// parent, and scroll containers scroll their content (rects, hit tests,
// one scroll event per task, clamping), while the root's scroll is the
// view's; boxes take the sizes their math functions resolve to, absolute
// boxes of the initial containing block sit in the viewport and a
// shrink-to-fit menu is as wide as its longest item, a flex item keeps
// its longest word, overflow computes and scrolls per axis, and a line
// clamp is as tall as its lines; wrapped flex lines go by align-content,
// fraction tracks keep their items' narrowest, shrink-to-fit boxes take
// their room, a search field keeps near its size in a flex row, and
// sticky boxes hold to the view's and a scrolled box's edges;
// right-to-left boxes, flex rows, grid and table columns, lines and list
// markers run from the right; line heights as numbers and in the font
// shorthand take their pixels, header cells keep the alignment their
// table sets, and flex and grid items are placed in the height insets
// give, table rows span their table's columns and sections their rows,
// and an absolute box with both insets on an axis and a size of its own
// keeps the size, its auto margins sharing the rest (else the end inset
// gives way); the root's client size is the view's, a box that starts a
// formatting context keeps its children's margins inside, and a block's
// height keeps within its min-height and max-height (values as headless
// Chromium gives them for the same page).

#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

TEST(PageGeometryAppTest, LayoutAnswersSizesOffsetsAndScrolls) {
  test::ChildResult result =
      test::RunChild({test::VireoExecutable(),
                      test::SourceDir() + "/tests/apps/page_geometry"});
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out,
            "content box: 200px 16px 10px 16px 236\n"
            "border box: 120px true\n"
            "auto margins: 150px 150px\n"
            "inline: auto\n"
            "offset parents: positioned 0 0 cell   BODY\n"
            "scroll size: 350 100 0\n"
            "scrolled: 130 130 300\n"
            "hit where scrolled away: true\n"
            "one event per task: 1\n"
            "clamped: 250 after\n"
            "by and to: 0\n"
            "not a scroll container: 0 80\n"
            "root scrolls the view: 40 40 0\n"
            "math in a rule: 30,0,398,10 380px 30px 9px 10px\n"
            "math in an attribute: 0,10,150,0 150px 50px\n"
            "initial containing block: 0,0,784,561 0,541,784,20 "
            "754,551,30,10 in 784x561\n"
            "menu as wide as its longest item: true\n"
            "a flex item keeps its longest word: true 30\n"
            "a var() naming nothing leaves a size automatic: 784x20 784x10 "
            "30x10\n"
            "flow-relative sides: 359,66 7px 4px 2px 1px 9,104 4px\n"
            "place-items centres: center center true true true\n"
            "an inline flex box in a line: true true\n"
            "replaced boxes between insets: 160,100 8,100 190,40 180,60\n"
            "flow-relative sides under rtl: 0,370 30px 4px 2px 5px rtl | "
            "0,370 30px 4px 2px 5px rtl | 30,370 0px 0px 0px 0px ltr\n"
            "start under rtl: 370,20 10px 400 start\n"
            "overflow axes: hidden auto hidden auto | clip visible clip "
            "visible | hidden auto hidden auto | auto hidden auto hidden\n"
            "scrolls per axis: 300,200,50,30 | 300,200,0,0 | "
            "300,200,50,30 | 300,200,50,30\n"
            "line clamp: 20 2 2 vertical\n"
            "align-content of wrapped lines: 0,0/100,100,100 0,0/0,40,40 "
            "0,60/0,100,40 0,0/0,160,40 0,120/0,160,40 0,30/0,130,40 "
            "50,0/150,0,40 0,80/0,80,40\n"
            "fraction tracks keep their items' narrowest: true true true "
            "100 100\n"
            "shrink-to-fit boxes take their room: 200 200 200\n"
            "a search field in a flex row: 800 true true true\n"
            "sticky in the view: 0,30 10,60 0,50 side\n"
            "sticky in a scrolled box: 125 220 25 220 175\n"
            "sticky under a clipping body: 0\n"
            "line heights: 20 16 20 18 21\n"
            "header cells: 0 140 280 140 280 65 150\n"
            "items in a height from insets: 150,125 50,125 300,250 | "
            "centred in the view: true\n"
            "table rows and sections: 24,14,158,20 | 24,14,158,20 | "
            "24,38,158,44 | 24,38,158,20 | 24,62,158,20 | 24,86,158,20 | "
            "24,86,158,20\n"
            "their offsets: 4,28,158,44,table | 4,52,158,20,table 1\n"
            "sizes between insets: 150,125,100,50 10,10,100,50 "
            "280,220,100,50 0,130,500,40 150,125,100,50\n"
            "limits between insets: 150,125,100,50 140,120,120,60\n"
            "percentages between insets: 0,0,200,10 0,20,10,150\n"
            "between insets under rtl: 290,0,100,10 -100,0,500,10 "
            "0,-50,10,400\n"
            "a centred modal: 400x200 true true modal BODY 0,0\n"
            "viewport client size: 784x561 in 784x561\n"
            "margins stay in a new formatting context: 20/50 20/50 20/50 "
            "20/50 20/50 20/50 20/50 0/10 at 0,0\n"
            "heights within their limits: 50 80 64 30 100\n"
            "over-constrained under rtl: 280\n"
            "flex rows under rtl: 350,300 | 0,50 | 300,350 | 50,0 | "
            "350,50,0 | 350,300\n"
            "grid columns under rtl: 350,250,250\n"
            "table columns under rtl: 100: 300,150,100,150,100 | 300: 340,300\n"
            "words under rtl: true true true true true 100\n"
            "mixed words under rtl: true true true true\n"
            "dir auto: rtl ltr rtl ltr then rtl ltr rtl rtl\n"
            "marker of an rtl item: true false\n")
      << result.err;
}

}  // namespace
}  // namespace vireo
