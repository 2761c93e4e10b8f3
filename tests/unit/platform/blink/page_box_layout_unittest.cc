/*
 * Lays out small HTML pages in an 800 by 600 viewport and checks where numbered elements end up.
 * Page() wraps a case's rules and body into a document, PageLayout::Lay() takes that markup, and
 * BoxOf() then gives the border box of the element whose vireo-node number is asked for. Cases
 * with sizes known in advance sit in BoxCase tables of exact rectangles. Tests that hang on font
 * metrics measure some text first and compare boxes with one another instead. A PageLayout is made
 * anew for each page, so no result depends on an earlier one.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/blink/renderer/page_layout.h"

namespace blink {
namespace {

// `body` inside a page whose body has no margin; each element to check
// carries vireo-node=N.
std::string Page(const std::string& style, const std::string& body) {
  // Numbers 0 and 1 are taken here, so a case numbers its own elements from 2. The margin reset
  // comes before the case's style, so a rule for body with the same specificity in a case wins by
  // coming later.
  return "<html vireo-node=0><head><style>body{margin:0} " + style +
         "</style></head><body vireo-node=1>" + body + "</body></html>";
}

// One page and the boxes expected in it. Elements without a vireo-node shape the layout but cannot
// be asked for. Rectangles are in document coordinates, not relative to the parent: an absolute
// box at top 0 and left 0 of an ancestor with a 10px margin is expected at (10, 10).
struct BoxCase {
  const char* name;
  // The whole document as Page() returns it, not just the body.
  std::string markup;
  // (index, border box x, y, width, height)
  std::vector<std::pair<int, gfx::Rect>> boxes;
};

// Gives an empty string when `times` is zero or less. It serves to build text far wider than the
// viewport.
std::string Repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) {
    out += text;
  }
  return out;
}

// The ASSERT below returns from this helper only, so after a missing box the caller's loop still
// goes on to its next case. It also requires the helper to return void.
void ExpectBoxes(const BoxCase& test) {
  SCOPED_TRACE(test.name);
  PageLayout layout;
  layout.Lay(test.markup, 800, 600);
  for (const auto& [index, expected] : test.boxes) {
    const std::optional<gfx::Rect> box = layout.BoxOf(index);
    // An empty optional must stop here, because the next line dereferences it.
    ASSERT_TRUE(box) << index;
    EXPECT_EQ(*box, expected) << index;
  }
}

// Flex cases, traced: a 300px row less its 10px gap leaves 290 to share 1:2, that is 96.67 and
// 193.33, which land on whole pixels as 97 wide, then x 107 and 193 wide. An auto margin takes the
// free space, so a 40px item ends up at 300 - 40 = 260. Two 120px items fit in 300 and a third
// would need 360, so it wraps. In the column with a minimum height the flexible item gets 300 - 20
// - 10 = 270.
TEST(PageBoxLayoutTest, FlexAndGridContainersPlaceTheirItems) {
  // Grid cases, traced: auto-fill in 330px fits three columns, as 3 x 100 + 2 x 10 = 320 and a
  // fourth would need 430. The expected tracks are whole pixels, 103 each, so a span of two is 103
  // + 10 + 103 = 216. With 100px of height and two 20px rows, centring leaves 30 above them. The
  // second grid starts at y 100, and end alignment adds 60, which gives 160. Named areas place
  // items by name: the first item in the markup goes to the last cell.
  const BoxCase kCases[] = {
      {"row grows by factor with a gap; items stretch to the line",
       Page("#c{display:flex;width:300px;gap:10px}",
            "<div id=c vireo-node=2><div vireo-node=3 style='flex:1;"
            "height:10px'></div><div vireo-node=4 style='flex:2'>"
            "<div style='height:20px'></div></div></div>"),
       {{2, gfx::Rect(0, 0, 300, 20)},
        {3, gfx::Rect(0, 0, 97, 10)},
        {4, gfx::Rect(107, 0, 193, 20)}}},
      {"justify-content center and space-between",
       Page("div{height:10px} .i{width:50px}",
            "<div vireo-node=2 style='display:flex;width:300px;"
            "justify-content:center'><div class=i vireo-node=3></div>"
            "<div class=i vireo-node=4></div></div>"
            "<div style='display:flex;width:300px;"
            "justify-content:space-between'><div class=i vireo-node=5>"
            "</div><div class=i vireo-node=6></div></div>"),
       {{3, gfx::Rect(100, 0, 50, 10)},
        {4, gfx::Rect(150, 0, 50, 10)},
        {5, gfx::Rect(0, 10, 50, 10)},
        {6, gfx::Rect(250, 10, 50, 10)}}},
      {"align-items center and an auto margin pushing an item to the end",
       Page("",
            "<div style='display:flex;width:300px;align-items:center'>"
            "<div vireo-node=2 style='width:20px;height:10px'></div>"
            "<div style='width:20px;height:30px'></div>"
            "<div vireo-node=3 style='margin-left:auto;width:40px;"
            "height:30px'></div></div>"),
       {{2, gfx::Rect(0, 10, 20, 10)}, {3, gfx::Rect(260, 0, 40, 30)}}},
      {"a column stacks its items across the container's width",
       Page("",
            "<div style='display:flex;flex-direction:column;row-gap:5px;"
            "width:200px'><div vireo-node=2 style='height:10px'></div>"
            "<div vireo-node=3 style='height:20px'></div>"
            "<div vireo-node=4 style='height:5px;align-self:flex-end;"
            "width:50px'></div></div>"),
       {{2, gfx::Rect(0, 0, 200, 10)},
        {3, gfx::Rect(0, 15, 200, 20)},
        {4, gfx::Rect(150, 40, 50, 5)}}},
      {"items wrap onto a second line",
       Page(".i{width:120px;height:10px}",
            "<div vireo-node=2 style='display:flex;flex-wrap:wrap;"
            "width:300px'><div class=i></div><div class=i></div>"
            "<div class=i vireo-node=3></div></div>"),
       {{2, gfx::Rect(0, 0, 300, 20)}, {3, gfx::Rect(0, 10, 120, 10)}}},
      {"a body that centres its only item",
       Page("html,body{height:600px} body{display:flex;"
            "justify-content:center;align-items:center}",
            "<div vireo-node=2 style='width:100px;height:50px'></div>"),
       {{2, gfx::Rect(350, 275, 100, 50)}}},
      {"a column with a minimum height grows its flexible item into it",
       Page("",
            "<div style='display:flex;flex-direction:column;"
            "min-height:300px'><div vireo-node=2 style='height:20px'></div>"
            "<div vireo-node=3 style='flex:1'><div style='height:30px'>"
            "</div></div><div vireo-node=4 style='height:10px'></div></div>"),
       {{2, gfx::Rect(0, 0, 800, 20)},
        {3, gfx::Rect(0, 20, 800, 270)},
        {4, gfx::Rect(0, 290, 800, 10)}}},
      {"grid columns of a fixed size and a fraction, rows by content",
       Page("",
            "<div vireo-node=2 style='display:grid;width:310px;"
            "grid-template-columns:100px 1fr;gap:10px'>"
            "<div vireo-node=3 style='height:10px'></div>"
            "<div vireo-node=4 style='height:20px'></div>"
            "<div vireo-node=5 style='height:5px'></div></div>"),
       {{2, gfx::Rect(0, 0, 310, 35)},
        {3, gfx::Rect(0, 0, 100, 10)},
        {4, gfx::Rect(110, 0, 200, 20)},
        {5, gfx::Rect(0, 30, 100, 5)}}},
      {"repeat(auto-fill, minmax()) and an item spanning two columns",
       Page(".g{display:grid;width:330px;gap:10px;"
            "grid-template-columns:repeat(auto-fill,minmax(100px,1fr))}"
            ".g div{height:10px}",
            "<div class=g><div vireo-node=2></div><div vireo-node=3 "
            "style='grid-column:span 2'></div><div vireo-node=4></div>"
            "</div>"),
       {{2, gfx::Rect(0, 0, 103, 10)},
        {3, gfx::Rect(113, 0, 216, 10)},
        {4, gfx::Rect(0, 20, 103, 10)}}},
      {"justify-content and align-content move the tracks",
       Page(".g{display:grid;width:300px;height:100px;"
            "grid-template-columns:50px 50px;grid-template-rows:20px 20px}"
            ".g div{height:10px}",
            "<div class=g style='justify-content:space-between;"
            "align-content:center'><div vireo-node=2></div><div vireo-node=3>"
            "</div><div vireo-node=4></div></div>"
            "<div class=g style='justify-content:end;align-content:end;"
            "column-gap:10px'><div vireo-node=5 style='grid-column:span 2'>"
            "</div></div>"),
       {{2, gfx::Rect(0, 30, 50, 10)},
        {3, gfx::Rect(250, 30, 50, 10)},
        {4, gfx::Rect(0, 50, 50, 10)},
        {5, gfx::Rect(190, 160, 110, 10)}}},
      {"auto rows stretch into a definite height",
       Page("",
            "<div style='display:grid;height:100px'><div vireo-node=2>"
            "</div><div vireo-node=3></div></div>"),
       {{2, gfx::Rect(0, 0, 800, 50)}, {3, gfx::Rect(0, 50, 800, 50)}}},
      {"named areas",
       Page(".g{display:grid;width:300px;grid-template-columns:100px 200px;"
            "grid-template-areas:'side top' 'side main'}"
            ".g div{height:10px}",
            "<div class=g><div vireo-node=2 style='grid-area:main'></div>"
            "<div vireo-node=3 style='grid-area:side'></div>"
            "<div vireo-node=4 style='grid-area:top'></div></div>"),
       {{2, gfx::Rect(100, 10, 200, 10)},
        {3, gfx::Rect(0, 0, 100, 10)},
        {4, gfx::Rect(100, 0, 200, 10)}}},
  };
  for (const BoxCase& test : kCases) {
    SCOPED_TRACE(test.name);
    PageLayout layout;
    layout.Lay(test.markup, 800, 600);
    for (const auto& [index, expected] : test.boxes) {
      const std::optional<gfx::Rect> box = layout.BoxOf(index);
      // Unlike in ExpectBoxes(), a missing box here ends the whole test, so the cases after it do
      // not run.
      ASSERT_TRUE(box) << index;
      EXPECT_EQ(*box, expected) << index;
    }
  }
}

// A row item's automatic minimum width is its content's narrowest (no more
// than a width it sets): shrinking lines hold it there and share the rest
// among the others; min-width: 0 or clipped overflow lets it go.
TEST(PageBoxLayoutTest, RowItemsKeepTheirAutomaticMinimumWidth) {
  // Inside 100px: item 2 holds an 80px block, item 3 is empty; both ask
  // for 200px.
  const auto row = [](const std::string& own) {
    // `own` goes into the style attribute and so wins over the sheet's flex: 0 1 200px. The second
    // item stays the same in each variant, so a change in its box comes from the first item's
    // minimum alone.
    return Page(
        ".f{display:flex;width:100px} .f>div{flex:0 1 200px;"
        "height:5px} .w{width:80px;height:5px}",
        "<div class=f><div vireo-node=2 style='" + own +
            "'><div class=w></div></div><div vireo-node=3></div>"
            "</div>");
  };
  // Two 200px items in 100px are 300 too wide, and equal shrinking would make them 50 each. With
  // an 80px minimum the first is held at 80 and the other gets the remaining 20. With a set width
  // of 30 the minimum is the smaller of 30 and 80, so the split is 30 and 70. The nested row needs
  // 40 + 4 + 40 = 84, its gap included, which leaves 16.
  const BoxCase kCases[] = {
      {"the content's narrowest holds",
       row(""),
       {{2, gfx::Rect(0, 0, 80, 5)}, {3, gfx::Rect(80, 0, 20, 5)}}},
      {"min-width: 0",
       row("min-width:0"),
       {{2, gfx::Rect(0, 0, 50, 5)}, {3, gfx::Rect(50, 0, 50, 5)}}},
      {"clipped overflow",
       row("overflow:hidden"),
       {{2, gfx::Rect(0, 0, 50, 5)}, {3, gfx::Rect(50, 0, 50, 5)}}},
      {"a set width below the content is the minimum",
       row("flex-basis:auto;width:30px"),
       {{2, gfx::Rect(0, 0, 30, 5)}, {3, gfx::Rect(30, 0, 70, 5)}}},
      {"a nested row's narrowest is its items' together",
       Page(".f{display:flex;width:100px} .w{width:40px;height:5px}",
            "<div class=f><div vireo-node=2 style='display:flex;gap:4px'>"
            "<div class=w></div><div class=w></div></div>"
            "<div vireo-node=3 style='flex:1 1 300px;height:5px'></div>"
            "</div>"),
       {{2, gfx::Rect(0, 0, 84, 5)}, {3, gfx::Rect(84, 0, 16, 5)}}},
  };
  for (const BoxCase& test : kCases) {
    ExpectBoxes(test);
  }
}

// Math functions in lengths resolve as each box is laid out: percentages
// of the room it is given (heights of a definite parent height), em of its
// own font size, rem of the root's, vw/vh of the viewport.
TEST(PageBoxLayoutTest, MathLengthsResolveAgainstTheirBases) {
  // The first case by numbers: in a 400px parent with a 10px font, the width is 400 - 20 = 380,
  // the left margin 10 + 20 = 30 and the left padding 8 + 1 = 9, so the border box is 389 wide at
  // x 30. clamp(100px, 10%, 300px) of 500 has 50 in the middle and yields its lower bound, 100. In
  // the last case a length plus a bare number, a very deeply nested calc() and a minus without a
  // space after it are each dropped, so width stays auto and the blocks fill their 300px parent.
  const BoxCase kCases[] = {
      {"calc() of a percentage and em in a rule, on width and margins",
       Page("#a{width:calc(100% - 2em);height:10px;font-size:10px;"
            "margin-left:calc(1em + 5%);padding-left:calc(2% + 1px)}",
            "<div style='width:400px'><div id=a vireo-node=2></div></div>"),
       {{2, gfx::Rect(30, 0, 389, 10)}}},
      {"min(), max() and clamp() with percentages of a fixed parent",
       Page(".p{width:500px;height:200px} .p div{height:10px}",
            "<div class=p><div vireo-node=2 style='width:min(50%, 150px)'>"
            "</div><div vireo-node=3 style='width:clamp(100px, 10%, 300px)'>"
            "</div><div vireo-node=4 style='width:max(10vw, 1rem);"
            "height:calc(50% + 1px)'></div></div>"),
       {{2, gfx::Rect(0, 0, 150, 10)},
        {3, gfx::Rect(0, 10, 100, 10)},
        {4, gfx::Rect(0, 20, 80, 101)}}},
      {"a percentage height without a definite parent height is auto",
       Page("",
            "<div vireo-node=2 style='height:calc(50% + 5px)'>"
            "<div style='height:7px'></div></div>"),
       {{2, gfx::Rect(0, 0, 800, 7)}}},
      {"positioned offsets and sizes of the containing block",
       Page("",
            "<div style='position:absolute;top:0;left:0;width:200px;"
            "height:100px'><div vireo-node=2 style='position:absolute;"
            "left:calc(50% - 10px);top:calc(50% - 5px);"
            "width:calc(100% - 50px);height:10px'></div></div>"),
       {{2, gfx::Rect(90, 45, 150, 10)}}},
      {"a flex basis and a flex item's width in calc()",
       Page(".f{display:flex;width:500px} .f div{height:5px}",
            "<div class=f><div vireo-node=2 style='flex:0 0 calc(20% + 5px)'>"
            "</div><div vireo-node=3 style='width:calc(10% - 10px);"
            "flex-shrink:0'></div></div>"),
       {{2, gfx::Rect(0, 0, 105, 5)}, {3, gfx::Rect(105, 0, 40, 5)}}},
      {"what does not resolve is dropped, not guessed",
       Page("div{height:5px}",
            "<div style='width:300px'><div vireo-node=2 "
            "style='width:calc(10% + 3)'></div><div vireo-node=3 "
            "style='width:calc(((((((((((((((((((((((((((((((((((1px)))))))))"
            ")))))))))))))))))))))))))'></div><div vireo-node=4 "
            "style='width:calc(100% -10px)'></div></div>"),
       {{2, gfx::Rect(0, 0, 300, 5)},
        {3, gfx::Rect(0, 5, 300, 5)},
        {4, gfx::Rect(0, 10, 300, 5)}}},
  };
  for (const BoxCase& test : kCases) {
    ExpectBoxes(test);
  }
}

// Absolute boxes without a positioned ancestor are placed in the initial
// containing block (the viewport at the document's origin), whatever the
// root's height; shrink-to-fit boxes take their content's width even where
// a child's width is a percentage of theirs.
TEST(PageBoxLayoutTest, PositionedAndShrinkToFitBoxes) {
  // The 2000px filler makes the document taller than the viewport, which tells the two apart: a
  // 20px box with bottom: 0 belongs at 600 - 20 = 580, not at 1980. In the second case the
  // ancestor's margins leave 800 - 20 = 780 for the stretched box.
  const BoxCase kCases[] = {
      {"absolute and fixed boxes of the initial containing block",
       Page("",
            "<div vireo-node=2 style='position:absolute;top:0;left:0;"
            "right:0;bottom:0'></div><div vireo-node=3 style='position:"
            "absolute;bottom:0;right:0;width:50px;height:20px'></div>"
            "<div vireo-node=4 style='position:fixed;bottom:0;left:0;"
            "right:0;height:10px'></div><div style='height:2000px'></div>"),
       {{2, gfx::Rect(0, 0, 800, 600)},
        {3, gfx::Rect(750, 580, 50, 20)},
        {4, gfx::Rect(0, 590, 800, 10)}}},
      {"a positioned ancestor stays the containing block",
       Page("",
            "<div style='position:relative;margin:10px;height:100px'>"
            "<div vireo-node=2 style='position:absolute;top:0;left:0;"
            "right:0;bottom:0'></div></div>"),
       {{2, gfx::Rect(10, 10, 780, 100)}}},
  };
  for (const BoxCase& test : kCases) {
    ExpectBoxes(test);
  }
  // The same text alone shows the content's width.
  PageLayout layout;
  // Text widths depend on the font, so the bare span with number 2 serves as the ruler for the
  // same words inside the float and inside the absolute list.
  layout.Lay(Page("a{display:block;width:100%;padding:0 5px}",
                  "<span vireo-node=2>A longer item</span>"
                  "<div vireo-node=3 style='float:left'><a vireo-node=4>"
                  "A longer item</a><a>B</a></div>"
                  "<div style='position:relative'><ul vireo-node=5 "
                  "style='position:absolute;margin:0;padding:0'><li>"
                  "<a vireo-node=6>A longer item</a></li></ul></div>"
                  "<div vireo-node=7 style='float:left'><div "
                  "style='width:100%'>" +
                      Repeated("word ", 300) + "</div></div>"),
             800, 600);
  const std::optional<gfx::Rect> text = layout.BoxOf(2);
  const std::optional<gfx::Rect> menu = layout.BoxOf(3);
  const std::optional<gfx::Rect> item = layout.BoxOf(4);
  const std::optional<gfx::Rect> list = layout.BoxOf(5);
  const std::optional<gfx::Rect> listed = layout.BoxOf(6);
  const std::optional<gfx::Rect> wide = layout.BoxOf(7);
  // Six optionals are dereferenced below, so they must hold a value before the first comparison.
  ASSERT_TRUE(text && menu && item && list && listed && wide);
  // While the float's width is being found, the link's 100% has nothing to resolve against and the
  // link counts with its text plus 5 + 5 of padding. If the text were 90 wide, the float would be
  // 100 and the link, at 100% plus padding, 110.
  EXPECT_EQ(menu->width(), text->width() + 10);
  // The percentage then resolves against the box's width: the padding
  // overflows it.
  EXPECT_EQ(item->width(), menu->width() + 10);
  // The absolute list shrinks to fit in the same way, with a list item between it and the link.
  // Its margin and padding are set to zero in the markup, because a list's default indentation
  // would widen the box.
  EXPECT_EQ(list->width(), text->width() + 10);
  EXPECT_EQ(listed->width(), list->width() + 10);
  // Content wider than the room still takes (about) all of it.
  EXPECT_GT(wide->width(), 750);
}

// A row aligned by baselines puts each item's first baseline on the
// line's lowest one, as text of those sizes sits on one line; an item
// without lines sits on it with its bottom.
TEST(PageBoxLayoutTest, BaselineAlignedRowItems) {
  PageLayout layout;
  // The second block holds the same two font sizes as plain inline text. It is the reference for
  // what the flex row should do with its baselines.
  layout.Lay(Page("",
                  "<div style='display:flex;align-items:baseline'>"
                  "<div vireo-node=2 style='font-size:32px'>Big</div>"
                  "<div vireo-node=3>small</div>"
                  "<div vireo-node=4 style='padding-top:20px'>pad</div>"
                  "<div vireo-node=5 style='width:10px;height:10px'></div>"
                  "</div><div><span vireo-node=6 style='font-size:32px'>Big"
                  "</span><span vireo-node=7>small</span></div>"),
             800, 600);
  // Sized so that a box's position in the array equals its vireo-node number; entries 0 and 1 stay
  // empty.
  std::optional<gfx::Rect> boxes[8];
  for (int i = 2; i < 8; ++i) {
    boxes[i] = layout.BoxOf(i);
    ASSERT_TRUE(boxes[i]) << i;
  }
  // Spans 6 and 7 share one baseline, so the difference of their tops is how much further the 32px
  // text reaches above it than the small text does.
  const int drop = boxes[7]->y() - boxes[6]->y();
  // With a drop of zero, the comparison of items 2 and 3 below would also hold for a row that
  // merely aligns tops.
  ASSERT_GT(drop, 0);
  // The padded item's baseline is the lowest: the line's top is its.
  EXPECT_EQ(boxes[4]->y(), 0);
  EXPECT_EQ(boxes[3]->y() - boxes[2]->y(), drop);
  // Items 3 and 4 have the same font, and item 4's text starts 20px below its own top because of
  // the padding. Item 4 is at y 0, so matching baselines puts item 3 at 20.
  EXPECT_EQ(boxes[3]->y(), 20);
  // The box's bottom on the small text's baseline, inside its line.
  EXPECT_GT(boxes[5]->bottom(), boxes[3]->y());
  // Strictly less, because the small text's line still has room for descenders beneath the
  // baseline on which the 10px box stands.
  EXPECT_LT(boxes[5]->bottom(), boxes[3]->bottom());
}

// Text directly in a flex container is an item of its own beside the
// elements, not laid over them.
TEST(PageBoxLayoutTest, TextRunsAreItemsOfTheirOwn) {
  PageLayout layout;
  // 400px leaves ample room for the icon, the text and the bold word, so nothing has to shrink and
  // the icon keeps its 50px.
  layout.Lay(Page("",
                  "<div vireo-node=2 style='display:flex;width:400px'>"
                  "<span vireo-node=3 style='width:50px'>icon</span>"
                  "Save <b vireo-node=4>now</b></div>"),
             800, 600);
  const std::optional<gfx::Rect> icon = layout.BoxOf(3);
  const std::optional<gfx::Rect> bold = layout.BoxOf(4);
  ASSERT_TRUE(icon && bold);
  // The icon must start the row and keep its set width, since the check on the bold word is
  // measured from its right edge.
  EXPECT_EQ(icon->x(), 0);
  EXPECT_EQ(icon->width(), 50);
  // "Save " sits between the icon and the bold word.
  EXPECT_GT(bold->x(), icon->right() + 10);
  // The same top shows that the bold word stayed on the icon's line and was not pushed below it.
  EXPECT_EQ(bold->y(), icon->y());
}

}  // namespace
}  // namespace blink
