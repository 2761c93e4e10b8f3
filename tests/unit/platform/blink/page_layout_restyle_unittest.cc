/*
 * Checks that a PageLayout given a second markup ends up with the boxes and pixels of a layout
 * made from that markup alone, and that ChangedTags() tells plain attribute changes from other
 * differences. Doc() wraps bodies in one fixed head, so two documents differ only where a case
 * wants them to. The first test lays a kept layout out with the old markup, the new one and the
 * old one again, comparing it through SameBoxes() and Pixels() with layouts used once. The second
 * test works on the markup strings and lays nothing out.
 */
#include "platform/blink/renderer/page_layout_restyle.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/blink/renderer/page_layout.h"
#include "platform/skia/sk_bitmap.h"

namespace blink {
namespace {

// Many of these rules let a class on one element change another: .card.active .body reaches a
// descendant, .a + .b the next sibling and .a ~ .c later ones. Restyling just the element whose
// tag changed would miss those. The li:first-child rule must go on matching when .mark puts a
// generated box before the first item.
constexpr char kSheet[] =
    ".card{border:1px solid #000;padding:4px}"
    ".card.active .body{padding:20px;background:#f00}"
    ".a + .b{margin-left:30px}"
    ".a ~ .c{height:40px;background:#00f}"
    ".big{font-size:32px}"
    ".hide{display:none}"
    ".mark::before{content:'xx';display:inline-block;width:50px}"
    ".row{display:flex}"
    ".grow{flex:1 1 auto;background:#0f0}"
    ".t{text-transform:uppercase}"
    "li:first-child{margin-top:9px}"
    ".tab{display:table}"
    "[title=x]{color:#f00}";

// A document as the layout writes it: every element but the sheet with its
// index, values in double quotes.
std::string Doc(const std::string& body) {
  // The style element carries no index and number 2 is skipped, so the elements of a case start at
  // 4.
  return std::string("<html vireo-node=\"0\"><head vireo-node=\"1\"><style>") +
         kSheet + "</style></head><body vireo-node=\"3\">" + body +
         "</body></html>";
}

// Compares geometry only. A change of colour leaves these values equal, which is why the test
// looks at pixels as well.
bool SameBoxes(const PageLayout& a, const PageLayout& b) {
  const std::vector<PageLayout::Box> x = a.Boxes();
  const std::vector<PageLayout::Box> y = b.Boxes();
  // The sizes are compared first, so that indexing `y` with the positions of `x` below stays in
  // range.
  if (x.size() != y.size() || a.document_height() != b.document_height()) {
    return false;
  }
  for (size_t i = 0; i < x.size(); ++i) {
    // `present` is compared along with the rectangles, so an element that gains or loses its box,
    // as with .hide, makes the layouts differ.
    if (x[i].present != y[i].present || x[i].border_box != y[i].border_box ||
        x[i].border_left != y[i].border_left ||
        x[i].border_top != y[i].border_top ||
        x[i].border_right != y[i].border_right ||
        x[i].border_bottom != y[i].border_bottom) {
      return false;
    }
  }
  return true;
}

// Paints the same 240 by 160 area that the layouts here are given as viewport, on white, and
// returns it row after row as one vector that can be compared with ==.
std::vector<uint32_t> Pixels(const PageLayout& layout) {
  SkBitmap bitmap;
  EXPECT_TRUE(bitmap.tryAllocN32Pixels(240, 160));
  EXPECT_TRUE(layout.Paint(&bitmap, {0, 0, 240, 160}, 1, SK_ColorWHITE));
  std::vector<uint32_t> pixels(240 * 160);
  for (int y = 0; y < 160; ++y) {
    // Copied row by row, because a bitmap's rows may be padded and need not follow one another
    // directly in memory.
    std::memcpy(pixels.data() + y * 240, bitmap.getAddr32(0, y),
                240 * sizeof(uint32_t));
  }
  return pixels;
}

// Holds bodies only; the test puts them through Doc().
struct Change {
  const char* name;
  std::string before;
  std::string after;
};

// A layout kept from one markup and given the next answers as a new one
// would, boxes and pixels, whether it styles again what changed or makes
// the document anew.
TEST(PageLayoutRestyleTest, AKeptLayoutAnswersAsANewOne) {
  // Most cases differ in attributes alone, but the last one also changes the text, so both ways of
  // updating a kept layout are covered. Removing .hide makes a box appear, and .row turns bare
  // text into a flex item.
  const Change changes[] = {
      {"descendant rule",
       R"(<div vireo-node="4" class="card"><div vireo-node="5" class="body">x</div></div>)",
       R"(<div vireo-node="4" class="card active"><div vireo-node="5" class="body">x</div></div>)"},
      {"adjacent sibling",
       R"(<p vireo-node="4">a</p><p vireo-node="5" class="b">b</p>)",
       R"(<p vireo-node="4" class="a">a</p><p vireo-node="5" class="b">b</p>)"},
      {"later sibling",
       R"(<p vireo-node="4">a</p><span vireo-node="5">s</span><div vireo-node="6" class="c">c</div>)",
       R"(<p vireo-node="4" class="a">a</p><span vireo-node="5">s</span><div vireo-node="6" class="c">c</div>)"},
      {"inherited size",
       R"(<div vireo-node="4"><p vireo-node="5">text</p></div><p vireo-node="6">after</p>)",
       R"(<div vireo-node="4" class="big"><p vireo-node="5">text</p></div><p vireo-node="6">after</p>)"},
      {"attribute removed",
       R"(<div vireo-node="4" class="hide">x</div><div vireo-node="5">y</div>)",
       R"(<div vireo-node="4">x</div><div vireo-node="5">y</div>)"},
      {"generated box", R"(<span vireo-node="4">t</span>)",
       R"(<span vireo-node="4" class="mark">t</span>)"},
      {"flex item",
       R"(<div vireo-node="4" class="row"><div vireo-node="5">a</div>text<div vireo-node="6">b</div></div>)",
       R"(<div vireo-node="4" class="row"><div vireo-node="5" class="grow">a</div>text<div vireo-node="6">b</div></div>)"},
      {"style attribute", R"(<div vireo-node="4" style="width:50px">x</div>)",
       R"(<div vireo-node="4" style="width:120px;height:30px;background:#00f">x</div>)"},
      {"first child beside a generated box",
       R"(<ul vireo-node="4"><li vireo-node="5">a</li><li vireo-node="6">b</li></ul>)",
       R"(<ul vireo-node="4" class="mark"><li vireo-node="5">a</li><li vireo-node="6">b</li></ul>)"},
      {"quoted values", R"(<p vireo-node="4" title="a&quot;b&amp;c>">x</p>)",
       R"(<p vireo-node="4" title="x" class="big">x</p>)"},
      {"two elements",
       R"(<div vireo-node="4" class="card"><div vireo-node="5" class="body">x</div></div><p vireo-node="6">a</p><p vireo-node="7" class="b">b</p>)",
       R"(<div vireo-node="4" class="card active"><div vireo-node="5" class="body">x</div></div><p vireo-node="6" class="a">a</p><p vireo-node="7" class="b">b</p>)"},
      {"transformed text", R"(<div vireo-node="4">abc</div>)",
       R"(<div vireo-node="4" class="t">abc</div>)"},
      {"becomes a flex container",
       R"(<div vireo-node="4">text <b vireo-node="5">b</b></div>)",
       R"(<div vireo-node="4" class="row">text <b vireo-node="5">b</b></div>)"},
      {"becomes a table", R"(<div vireo-node="4" style="width:50px">x</div>)",
       R"(<div vireo-node="4" class="tab">x</div>)"},
      {"text changed", R"(<p vireo-node="4">a</p>)",
       R"(<p vireo-node="4" class="big">a longer text</p>)"},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    PageLayout kept;
    kept.Lay(Doc(change.before), 240, 160);
    // A separate layout of the old markup that is never changed. It proves that the case has a
    // visible effect, and later it is the reference for the way back.
    PageLayout before;
    before.Lay(Doc(change.before), 240, 160);
    kept.Lay(Doc(change.after), 240, 160);
    PageLayout fresh;
    fresh.Lay(Doc(change.after), 240, 160);
    // The change shows.
    EXPECT_FALSE(SameBoxes(before, fresh) && Pixels(before) == Pixels(fresh));
    // Boxes and pixels are checked apart, so a failure tells wrong geometry from wrong painting.
    EXPECT_TRUE(SameBoxes(kept, fresh));
    EXPECT_EQ(Pixels(kept), Pixels(fresh));
    // And the next change back too.
    kept.Lay(Doc(change.before), 240, 160);
    // Going back catches styles left over from the change, such as a margin that remains after its
    // class is gone.
    EXPECT_TRUE(SameBoxes(kept, before));
    EXPECT_EQ(Pixels(kept), Pixels(before));
  }
}

// Holds whole documents, unlike Change, because one case has to replace the sheet in the head.
struct Diff {
  const char* name;
  std::string before;
  std::string after;
  // The indexes of the changed tags; none when the markups differ
  // otherwise.
  std::optional<std::vector<int>> changed;
};

TEST(PageLayoutRestyleTest, OnlyAttributeChangesAreRestyled) {
  // A '>' inside quotes does not end a tag, so the second case must still find element 5 alone. An
  // input's type and a value with a character reference give no list, although only an attribute
  // differs there.
  const Diff diffs[] = {
      {"a class", Doc(R"(<p vireo-node="4" class="a">x</p>)"),
       Doc(R"(<p vireo-node="4" class="b">x</p>)"), std::vector<int>{4}},
      {"values with '>'",
       Doc(R"(<p vireo-node="4" title="a>b">x</p><i vireo-node="5">y</i>)"),
       Doc(R"(<p vireo-node="4" title="a>b">x</p><i vireo-node="5" title=">">y</i>)"),
       std::vector<int>{5}},
      {"text", Doc(R"(<p vireo-node="4">x</p>)"),
       Doc(R"(<p vireo-node="4">y</p>)"), std::nullopt},
      {"a sheet", Doc(R"(<p vireo-node="4">x</p>)"),
       "<html vireo-node=\"0\"><head vireo-node=\"1\"><style>p{}</style>"
       "</head><body vireo-node=\"3\"><p vireo-node=\"4\">x</p></body></html>",
       std::nullopt},
      {"an element added", Doc(R"(<p vireo-node="4">x</p>)"),
       Doc(R"(<p vireo-node="4">x</p><p vireo-node="5"></p>)"), std::nullopt},
      {"another element at an index", Doc(R"(<p vireo-node="4">x</p>)"),
       Doc(R"(<b vireo-node="4">x</b>)"), std::nullopt},
      {"an input's type", Doc(R"(<input vireo-node="4" type="text">)"),
       Doc(R"(<input vireo-node="4" type="hidden">)"), std::nullopt},
      {"a reference the parse reads", Doc(R"(<p vireo-node="4">x</p>)"),
       Doc(R"(<p vireo-node="4" title="&lt;">x</p>)"), std::nullopt},
  };
  for (const Diff& diff : diffs) {
    SCOPED_TRACE(diff.name);
    std::optional<std::vector<ChangedTag>> changed =
        ChangedTags(diff.before, diff.after);
    // Once both are known to agree on having a value, the check on `changed` below also covers the
    // dereference of `diff.changed`.
    ASSERT_EQ(changed.has_value(), diff.changed.has_value());
    if (!changed) {
      continue;
    }
    std::vector<int> indexes;
    for (const ChangedTag& tag : *changed) {
      indexes.push_back(tag.index);
    }
    // The order counts too, since the vectors are compared element by element.
    EXPECT_EQ(indexes, *diff.changed);
  }
}

}  // namespace
}  // namespace blink
