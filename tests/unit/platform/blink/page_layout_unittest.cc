/*
 * Lays out small pages with PageLayout and checks the outcome, either by painting a region into a
 * bitmap and comparing single pixels or by asking the layout for boxes, element indexes and app
 * regions. Markup goes in through Lay together with a viewport size, and painting and queries then
 * read what Lay left in that object. The table-driven tests build a new PageLayout for each case,
 * so no case sees another's page. Many sample points sit right beside an expected edge, so a box
 * that is off by a pixel or two fails. The last test pins what the object answers when Lay was not
 * called.
 */
#include "platform/blink/renderer/page_layout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/skia/sk_bitmap.h"

namespace blink {
namespace {

// Colours are packed as 0xAARRGGBB, the form getColor32 is compared in; the tests that shift by
// 24, 16 and 8 rely on this order.
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kBlue = 0xFF0000FF;

// Paints the region into a bitmap of its own size times the scale, so positions in the result
// count from the region's corner in scaled pixels, not from the page's. The checks are EXPECT
// because gtest's ASSERT macros need a function returning void; a failed paint is reported, yet
// the caller still goes on to read the bitmap.
SkBitmap Painted(const PageLayout& layout,
                 const gfx::Rect& region,
                 float scale,
                 SkColor background = SK_ColorWHITE) {
  SkBitmap bitmap;
  // Adding a half before the cast rounds to the nearest pixel instead of truncating: 800 x 600 at
  // 1.5 gives 1200 x 900.
  EXPECT_TRUE(bitmap.tryAllocN32Pixels(
      static_cast<int>(region.width() * scale + 0.5f),
      static_cast<int>(region.height() * scale + 0.5f)));
  EXPECT_TRUE(layout.Paint(&bitmap, region, scale, background));
  return bitmap;
}

// Adds no reset of its own. Tests whose coordinates count from the page's corner put
// body{margin:0} in the style themselves.
std::string Page(const std::string& style, const std::string& body) {
  return "<html><head><style>" + style + "</style></head><body>" + body +
         "</body></html>";
}

// The region is in page units while the pixels are in bitmap units, so the two differ as soon as
// the region has an offset or the scale is not 1.
struct PixelCase {
  const char* name;
  std::string markup;
  gfx::Rect region;
  float scale;
  // (x, y, colour) of the painted bitmap.
  std::vector<std::tuple<int, int, uint32_t>> pixels;
};

TEST(PageLayoutTest, PaintsBoxesWhereTheLayoutPutsThem) {
  // The box covers x 10 to 109 and y 20 to 69, so (109,69) is its last red pixel and (110,69) and
  // (10,70) are the first white ones. Being absolutely positioned, it is not moved by a body
  // margin.
  const std::string box = Page(
      "#b{position:absolute;left:10px;top:20px;width:100px;height:50px;"
      "background:red}",
      "<div id=b></div>");
  // At 1.5 the box's edges 10, 20, 110 and 70 become 15, 30, 165 and 105, which makes (164,104)
  // the last red pixel. In the stacking case the first div takes rows 0 to 9, the margin 10 to 14,
  // the border 15 and 16, the red content 17 to 26 and the lower border 27 and 28. In the shadow
  // case #b starts at row 44; its inset ring is blue at x 2 to 5 and 38 to 41, and its outer
  // shadow reaches x 45, two past the border box.
  const PixelCase cases[] = {
      {"absolute box",
       box,
       {0, 0, 800, 600},
       1,
       {{10, 20, kRed},
        {109, 69, kRed},
        {9, 20, kWhite},
        {110, 69, kWhite},
        {10, 70, kWhite},
        {400, 300, kWhite}}},
      {"region of the box",
       box,
       {10, 20, 100, 50},
       1,
       {{0, 0, kRed}, {99, 49, kRed}, {50, 25, kRed}}},
      {"scaled by 1.5",
       box,
       {0, 0, 800, 600},
       1.5f,
       {{15, 30, kRed},
        {164, 104, kRed},
        {14, 30, kWhite},
        {165, 105, kWhite}}},
      {"blocks stack, margins and borders",
       Page("body{margin:0} div{height:10px} #a{background:red}"
            "#c{margin-top:5px;border:2px solid blue;background:red}",
            "<div id=a></div><div id=c></div>"),
       {0, 0, 100, 100},
       1,
       {{0, 0, kRed},
        {0, 9, kRed},
        {0, 12, kWhite},
        {50, 15, kBlue},
        {5, 18, kRed},
        {5, 26, kRed},
        {5, 28, kBlue},
        {5, 30, kWhite}}},
      {"floats sit side by side",
       Page("body{margin:0} .f{float:left;width:20px;height:20px}"
            "#l{background:red} #r{background:blue}",
            "<div class=f id=l></div><div class=f id=r></div>"),
       {0, 0, 100, 100},
       1,
       {{5, 5, kRed}, {25, 5, kBlue}, {45, 5, kWhite}}},
      {"table cells",
       Page("body{margin:0} table{border-spacing:0} td{padding:0;width:30px;"
            "height:10px} .x{background:blue}",
            "<table><tr><td></td><td class=x></td></tr></table>"),
       {0, 0, 100, 100},
       1,
       {{10, 5, kWhite}, {40, 5, kBlue}}},
      {"a flex container lays its items out in a row",
       Page("body{margin:0} #f{display:flex} #f div{width:20px;height:20px}"
            "#a{background:red} #b{background:blue}",
            "<div id=f><div id=a></div><div id=b></div></div>"),
       {0, 0, 100, 100},
       1,
       {{5, 5, kRed}, {25, 5, kBlue}, {5, 25, kWhite}}},
      {"inset shadows inside the padding box, after the offsets",
       Page("body{margin:0} div{width:40px;height:40px;background:white;"
            "border:2px solid red} #a{box-shadow:inset 5px 5px 0 blue}"
            "#b{box-shadow:inset 0 0 0 4px blue, 2px 0 0 red}",
            "<div id=a></div><div id=b></div>"),
       {0, 0, 100, 100},
       1,
       {{1, 20, kRed},
        {4, 20, kBlue},
        {20, 4, kBlue},
        {20, 20, kWhite},
        {40, 40, kWhite},
        {4, 64, kBlue},
        {40, 64, kBlue},
        {20, 64, kWhite},
        {45, 64, kRed}}},
  };
  for (const PixelCase& test : cases) {
    SCOPED_TRACE(test.name);
    PageLayout layout;
    // The viewport stays 800 x 600 whatever region is painted, so a small region crops the page
    // and does not narrow the layout.
    layout.Lay(test.markup, 800, 600);
    SkBitmap bitmap = Painted(layout, test.region, test.scale);
    for (const auto& [x, y, colour] : test.pixels) {
      EXPECT_EQ(bitmap.getColor32(x, y), colour) << x << "," << y;
    }
  }
}

TEST(PageLayoutTest, TransformsMoveBoxesAndTheirContent) {
  // The style lands in the parent's rule only, so the blue child can move only along with its
  // parent. It fills the top left quarter, which lets blue and red together show where the box
  // went and at what size.
  auto box = [](const std::string& style) {
    return Page("body{margin:0} #b{width:20px;height:20px;background:red;" +
                    style + "} #c{width:10px;height:10px;background:blue}",
                "<div id=b><div id=c></div></div>");
  };
  // Unless an origin is given, transforms work about the box's centre. For translateX(40px)
  // scale(0.5), the box 0 to 20 first shrinks to 5 to 15 and then moves to 45 to 55; the other
  // order would leave it at 25 to 35. The rotated box spans 40 to 80, so its half diagonal of
  // about 28 puts the tips near 32 and 88 and leaves the old corner (42,42) white. The positioned
  // child lands at x 60 because the transformed box is its containing block; measured from the
  // page it would cover (15,5). One unknown function voids the whole list.
  const PixelCase cases[] = {
      {"translate moves the box and its child",
       box("transform:translate(30px,10px)"),
       {0, 0, 100, 100},
       1,
       {{5, 5, kWhite}, {35, 15, kBlue}, {45, 25, kRed}, {55, 15, kWhite}}},
      {"a percentage is of the border box",
       box("transform:translateX(100%)"),
       {0, 0, 100, 100},
       1,
       {{5, 5, kWhite}, {25, 5, kBlue}, {35, 15, kRed}}},
      {"scale about a given origin",
       box("transform:scale(2);transform-origin:0 0"),
       {0, 0, 100, 100},
       1,
       {{15, 15, kBlue}, {30, 30, kRed}, {39, 5, kRed}, {41, 5, kWhite}}},
      {"rotate about the centre",
       Page("body{margin:0} #b{margin:40px;width:40px;height:40px;"
            "background:red;transform:rotate(45deg)}",
            "<div id=b></div>"),
       {0, 0, 200, 200},
       1,
       {{42, 42, kWhite}, {60, 34, kRed}, {86, 60, kRed}, {90, 60, kWhite}}},
      {"a list applies right to left",
       box("transform:translateX(40px) scale(0.5)"),
       {0, 0, 100, 100},
       1,
       {{5, 5, kWhite}, {47, 7, kBlue}, {53, 13, kRed}, {56, 5, kWhite}}},
      {"matrix and the individual properties",
       box("transform:matrix(1,0,0,1,30,0);translate:0 20px"),
       {0, 0, 100, 100},
       1,
       {{5, 25, kWhite}, {35, 25, kBlue}, {45, 35, kRed}}},
      {"a link as a block",
       Page("body{margin:0} a{display:block;width:20px;height:20px;"
            "background:red;transform:translateY(30px)}",
            "<a href=x></a>"),
       {0, 0, 100, 100},
       1,
       {{5, 5, kWhite}, {5, 35, kRed}}},
      {"positioned descendants move with the box",
       Page("body{margin:0} #b{width:20px;height:20px;"
            "transform:translateX(50px)} #c{position:absolute;left:10px;top:0;"
            "width:10px;height:10px;background:blue;z-index:1}"
            "#d{position:relative;width:10px;height:10px;background:red}",
            "<div id=b><div id=c></div><div id=d></div></div>"),
       {0, 0, 100, 100},
       1,
       {{5, 5, kWhite}, {15, 5, kWhite}, {55, 5, kRed}, {65, 5, kBlue}}},
      {"an invalid list paints untransformed",
       box("transform:translate(30px) bogus(1)"),
       {0, 0, 100, 100},
       1,
       {{5, 5, kBlue}, {35, 5, kWhite}}},
  };
  for (const PixelCase& test : cases) {
    SCOPED_TRACE(test.name);
    PageLayout layout;
    layout.Lay(test.markup, 800, 600);
    SkBitmap bitmap = Painted(layout, test.region, test.scale);
    for (const auto& [x, y, colour] : test.pixels) {
      EXPECT_EQ(bitmap.getColor32(x, y), colour) << x << "," << y;
    }
  }
}

// The margin puts the box at 20 to 40 on both axes and the child at 20 to 30, so (35,35) samples
// plain red and (25,25) the blue child.
TEST(PageLayoutTest, FiltersChangeTheBoxesPixels) {
  // A red box with a blue child in its top left quarter, on white.
  auto filtered = [](const std::string& filter) {
    return Page(
        "body{margin:0} #b{margin:20px;width:20px;height:20px;"
        "background:red;filter:" +
            filter + "} #c{width:10px;height:10px;background:blue}",
        "<div id=b><div id=c></div></div>");
  };
  // The expected values follow from the filter formulas: grayscale weighs red by 0.2126 and blue
  // by 0.0722, giving 54 and 18, and inverting 54 gives 201. The tolerance of 3 absorbs rounding.
  // Blur gets 45 because its value two pixels outside the edge is only approximate, but green and
  // blue must still stay clearly below white. The invalid list gets 0, since its pixel must be
  // untouched. The shadow case puts lime at x 30 to 50, with the box covering it up to 40.
  const struct {
    const char* name;
    std::string markup;
    int x, y;
    int rgb[3];
    int within;
  } cases[] = {
      {"grayscale", filtered("grayscale(1)"), 35, 35, {54, 54, 54}, 3},
      {"grayscale reaches the child",
       filtered("grayscale(100%)"),
       25,
       25,
       {18, 18, 18},
       3},
      {"half a grayscale", filtered("grayscale(.5)"), 35, 35, {155, 27, 27}, 3},
      {"invert", filtered("invert(1)"), 35, 35, {0, 255, 255}, 3},
      {"brightness", filtered("brightness(0.5)"), 35, 35, {128, 0, 0}, 3},
      {"contrast", filtered("contrast(0)"), 35, 35, {128, 128, 128}, 3},
      {"sepia", filtered("sepia(1)"), 35, 35, {100, 89, 69}, 3},
      {"saturate", filtered("saturate(0)"), 35, 35, {54, 54, 54}, 3},
      {"hue-rotate", filtered("hue-rotate(120deg)"), 35, 35, {0, 113, 0}, 3},
      {"opacity", filtered("opacity(50%)"), 35, 35, {255, 128, 128}, 3},
      {"a list in order",
       filtered("grayscale(1) invert(1)"),
       35,
       35,
       {201, 201, 201},
       3},
      {"blur spreads past the box",
       filtered("blur(4px)"),
       18,
       35,
       {255, 176, 176},
       45},
      {"drop-shadow beside the box",
       filtered("drop-shadow(10px 0 0 lime)"),
       45,
       35,
       {0, 255, 0},
       3},
      {"the box over its shadow",
       filtered("drop-shadow(10px 0 0 lime)"),
       35,
       35,
       {255, 0, 0},
       3},
      {"content past the box is filtered too",
       Page("body{margin:0} #b{margin:20px;width:20px;height:20px;"
            "filter:grayscale(1)} #c{margin-left:30px;width:10px;"
            "height:10px;background:blue}",
            "<div id=b><div id=c></div></div>"),
       55,
       25,
       {18, 18, 18},
       3},
      {"an invalid list filters nothing",
       filtered("grayscale(1) bogus(2)"),
       35,
       35,
       {255, 0, 0},
       0},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    PageLayout layout;
    layout.Lay(test.markup, 800, 600);
    SkBitmap bitmap = Painted(layout, {0, 0, 100, 100}, 1);
    const uint32_t pixel = bitmap.getColor32(test.x, test.y);
    const int got[3] = {static_cast<int>((pixel >> 16) & 255),
                        static_cast<int>((pixel >> 8) & 255),
                        static_cast<int>(pixel & 255)};
    // Channels are compared one at a time because a tolerance on the packed number would let an
    // error in blue pass or fail differently from one in red.
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR(got[c], test.rgb[c], test.within) << "channel " << c;
    }
  }
}

// Whether any pixel of the rectangle [x0, x1) x [y0, y1) is not white.
bool Inked(const SkBitmap& bitmap, int x0, int x1, int y0, int y1) {
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      // Anything but exact white counts as ink, faint antialiased edges included, so this works
      // only on a bitmap painted over opaque white.
      if (bitmap.getColor32(x, y) != kWhite) {
        return true;
      }
    }
  }
  return false;
}

TEST(PageLayoutTest, OverflowingLinesEndInAnEllipsis) {
  // With nowrap the ten glyphs stay on one line, so they run past the 50 pixel box instead of
  // breaking into further lines below it.
  auto line = [](const std::string& style) {
    return Page(
        "body{margin:0} div{width:50px;overflow:hidden;"
        "white-space:nowrap;font-size:20px;line-height:30px;" +
            style + "}",
        "<div>WWWWWWWWWW</div>");
  };
  const struct {
    const char* name;
    std::string markup;
    // Ink in the top half of the line's last 10 pixels (the glyphs run on
    // there), low in its middle (an ellipsis sits there, after the first
    // glyph), below its box.
    bool top_right, low_right, below;
  } cases[] = {
      {"clipped", line(""), true, true, false},
      {"an ellipsis", line("text-overflow:ellipsis"), false, true, false},
      {"no ellipsis while it fits",
       Page("body{margin:0} div{width:200px;overflow:hidden;font-size:20px;"
            "text-overflow:ellipsis;line-height:30px}",
            "<div>W</div>"),
       false, false, false},
      {"an ellipsis needs hidden overflow",
       line("text-overflow:ellipsis;overflow:visible"), true, true, false},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    PageLayout layout;
    layout.Lay(test.markup, 800, 600);
    SkBitmap bitmap = Painted(layout, {0, 0, 100, 60}, 1);
    // The dots of an ellipsis sit near the baseline, so rows 0 to 14 at the line's end stay white
    // when one replaced the glyphs, while a clipped W leaves ink there.
    EXPECT_EQ(Inked(bitmap, 40, 50, 0, 15), test.top_right);
    // Starts at 22 to skip the first glyph; the case with a single W that fits therefore expects
    // nothing here.
    EXPECT_EQ(Inked(bitmap, 22, 40, 15, 30), test.low_right);
    EXPECT_EQ(Inked(bitmap, 0, 100, 31, 60), test.below);
    // Something of the line shows at its start, whatever its end.
    EXPECT_TRUE(Inked(bitmap, 0, 20, 0, 30));
  }
}

TEST(PageLayoutTest, TransparentBackgroundStaysClearBesideBoxes) {
  PageLayout layout;
  layout.Lay(Page("html{background:transparent} body{margin:0}"
                  "#b{width:10px;height:10px;background:red}",
                  "<div id=b></div>"),
             50, 50);
  // Both the root's background and the paint background are transparent, so only the red box may
  // add opacity.
  SkBitmap bitmap = Painted(layout, {0, 0, 50, 50}, 1, SK_ColorTRANSPARENT);
  EXPECT_EQ(bitmap.getColor32(5, 5), kRed);
  // Only alpha is compared, as the colour of a fully clear pixel carries no meaning.
  EXPECT_EQ(bitmap.getColor32(20, 20) >> 24, 0u);
}

TEST(PageLayoutTest, BoxesMapBackToElementIndexes) {
  PageLayout layout;
  layout.Lay(
      "<html vireo-node=0><body vireo-node=1 style='margin:0'>"
      "<div vireo-node=2 style='position:absolute;left:10px;top:20px;"
      "width:100px;height:50px;padding:5px;border:1px solid red'>"
      "<span vireo-node=3>text</span></div>"
      "<p vireo-node=4 style='display:none'>hidden</p></body></html>",
      800, 600);
  // The box reported is the border box: 100 + 2 * 5 + 2 * 1 = 112 wide and 50 + 10 + 2 = 62 high,
  // with left and top giving its outer corner.
  EXPECT_EQ(layout.BoxOf(2), gfx::Rect(10, 20, 112, 62));
  // An element that is not displayed and an index that is not in the page both answer with no box,
  // not with an empty one.
  EXPECT_FALSE(layout.BoxOf(4));
  EXPECT_FALSE(layout.BoxOf(99));
  // The point is inside the div's padding or content but away from the short text at its start, so
  // the div itself is hit and not the span.
  EXPECT_EQ(layout.ElementAt(100, 70), 2);
  const std::optional<gfx::Rect> text = layout.BoxOf(3);
  // Stops the test here, since the lines after it dereference the optional.
  ASSERT_TRUE(text);
  EXPECT_GT(text->width(), 0);
  EXPECT_EQ(layout.ElementAt(text->x() + 1, text->y() + 1), 3);
  // Past the body's content only the root is there.
  EXPECT_EQ(layout.ElementAt(700, 500), 0);
}

TEST(PageLayoutTest, TextTakesRoomFromTheSystemFonts) {
  PageLayout layout;
  layout.Lay(
      "<html><body style='margin:0'><span vireo-node=1>a</span>"
      "<span vireo-node=2 style='font-size:32px'>aaaa</span>"
      "<div vireo-node=3>x<b vireo-node=4>y</b></div></body></html>",
      800, 600);
  const std::optional<gfx::Rect> small = layout.BoxOf(1);
  const std::optional<gfx::Rect> large = layout.BoxOf(2);
  ASSERT_TRUE(small && large);
  EXPECT_GT(small->width(), 0);
  // Four letters at the same size would be exactly four times as wide; being wider proves that the
  // font size reached the text measurement.
  EXPECT_GT(large->width(), 4 * small->width());
  EXPECT_GT(large->height(), small->height());
  // Inline boxes sit where their lines put them.
  EXPECT_EQ(small->x(), 0);
  // The spans have no white space between them in the markup, so the second must begin exactly
  // where the first ends.
  EXPECT_EQ(large->x(), small->right());
  const std::optional<gfx::Rect> block = layout.BoxOf(3);
  const std::optional<gfx::Rect> bold = layout.BoxOf(4);
  ASSERT_TRUE(block && bold);
  // The div is a block, so it starts below the line that holds the two spans, whose height the
  // larger one sets.
  EXPECT_GE(block->y(), large->bottom());
  EXPECT_GT(bold->x(), block->x());
  EXPECT_GE(bold->y(), block->y());
  EXPECT_LE(bold->bottom(), block->bottom());
}

TEST(PageLayoutTest, ImagesFillTheirBoxes) {
  // Declared before the layout because the callback bound below holds a plain pointer to it;
  // locals are destroyed in reverse order, so the bitmap outlives the layout.
  SkBitmap image;
  ASSERT_TRUE(image.tryAllocN32Pixels(4, 4));
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      *image.getAddr32(x, y) = kBlue;
    }
  }
  PageLayout layout;
  layout.set_image_source(base::BindRepeating(
      [](const SkBitmap* image, const std::string& url) -> const SkBitmap* {
        // Null tells the layout that there is no picture for this address, which the second img
        // relies on.
        return url == "pic.png" ? image : nullptr;
      },
      &image));
  layout.Lay(Page("body{margin:0} img{display:block}",
                  "<img vireo-node=1 src=pic.png width=20 height=10>"
                  "<img vireo-node=2 src=missing.png width=7 height=3>"),
             100, 100);
  EXPECT_EQ(layout.BoxOf(1), gfx::Rect(0, 0, 20, 10));
  // The image without a picture still keeps the size from its attributes and stacks under the
  // first, at y 10.
  EXPECT_EQ(layout.BoxOf(2), gfx::Rect(0, 10, 7, 3));
  SkBitmap bitmap = Painted(layout, {0, 0, 100, 100}, 1);
  EXPECT_EQ(bitmap.getColor32(0, 0), kBlue);
  // The source is only 4 x 4, so blue at the far corner of the 20 x 10 box shows that it was
  // stretched and not drawn at its own size.
  EXPECT_EQ(bitmap.getColor32(19, 9), kBlue);
  EXPECT_EQ(bitmap.getColor32(21, 5), kWhite);
}

TEST(PageLayoutTest, AppRegionsAreKept) {
  PageLayout layout;
  layout.Lay(
      "<html><body><div vireo-node=1 style='app-region:drag;height:5px'>"
      "<div vireo-node=2 style='app-region:no-drag;height:2px'></div></div>"
      "<div vireo-node=3 style='height:5px'></div></body></html>",
      100, 100);
  // Keys are the vireo-node values, with true for drag and false for no-drag. The nested element
  // keeps its own entry beside its parent's, and element 3, which sets nothing, has none.
  EXPECT_EQ(layout.AppRegions(), (std::map<int, bool>{{1, true}, {2, false}}));
}

TEST(PageLayoutTest, NothingToPaintWithoutALayout) {
  PageLayout layout;
  SkBitmap bitmap;
  ASSERT_TRUE(bitmap.tryAllocN32Pixels(4, 4));
  // The bitmap has pixels by now, so the refusal comes from the absent layout.
  EXPECT_FALSE(layout.Paint(&bitmap, {0, 0, 4, 4}, 1, SK_ColorWHITE));
  // The answer is -1 because 0 is a valid element index.
  EXPECT_EQ(layout.ElementAt(1, 1), -1);
  EXPECT_EQ(layout.document_height(), 0);
}

}  // namespace
}  // namespace blink
