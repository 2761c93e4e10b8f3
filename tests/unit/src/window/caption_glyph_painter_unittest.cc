/*
 * Checks the caption-button glyphs without comparing pixels: each test paints into a recording
 * canvas and compares the recorded operations, in order, with exact coordinates. Flags() supplies
 * the paint and PixelCanvas a canvas at a chosen scale, so the scale shows up in the offsets and
 * corner radii that the painter works out. The last test instead sets the reported Windows version
 * and checks which painter is created for it.
 */
#include "src/window/caption_glyph_painter.h"

#include <gtest/gtest.h>

#include "platform/base/win/windows_version.h"

namespace vireo {
namespace {

using Kind = gfx::Canvas::Operation::Kind;

// Stroke width 1 puts the expected edges on half pixels: a glyph 10 wide is stroked from 0.5 to
// 9.5. Style and smoothing stay at their defaults, fill and off, so a stroke or anti-aliased
// operation shows that the painter set it.
SkPaint Flags() {
  SkPaint flags;
  flags.setColor(0xFF202020);
  flags.setStrokeWidth(1);
  return flags;
}

// A canvas at `scale` whose coordinates are device pixels, as a button
// paints its glyph.
struct PixelCanvas {
  explicit PixelCanvas(float scale) : canvas(scale) {
    canvas.UndoDeviceScaleFactor();
  }
  gfx::Canvas canvas;
};

TEST(CaptionGlyphPainterTest, RestoreBackWindowMovesByTheFlooredScale) {
  PixelCanvas pixels(1.5f);
  CaptionGlyphPainter().PaintRestoreGlyph(&pixels.canvas,
                                          gfx::Rect(0, 0, 10, 10), Flags());
  const auto& ops = pixels.canvas.operations();
  ASSERT_EQ(ops.size(), 3u);
  EXPECT_EQ(ops[0].kind, Kind::kRect);
  EXPECT_EQ(ops[0].shape, SkRect::MakeLTRB(0.5f, 3.5f, 6.5f, 9.5f));
  EXPECT_EQ(ops[1].kind, Kind::kClipRect);
  EXPECT_EQ(ops[1].clip_op, SkClipOp::kDifference);
  // The front's full 7 x 7 area is cut out before the back is stroked, so the back's lines do not
  // show through the front.
  EXPECT_EQ(ops[1].shape, SkRect::MakeLTRB(0, 3, 7, 10));
  // floor(2 x 1.5) = 3: the back window sits (+3, -3) from the front.
  EXPECT_EQ(ops[2].shape, SkRect::MakeLTRB(3.5f, 0.5f, 9.5f, 6.5f));
  EXPECT_EQ(ops[2].flags.getStyle(), SkPaint::kStroke_Style);
}

TEST(CaptionGlyphPainterTest, CloseClipsThenDrawsOneSmoothTwoLinePath) {
  PixelCanvas pixels(1.0f);
  CaptionGlyphPainter().PaintCloseGlyph(&pixels.canvas, gfx::Rect(2, 3, 10, 10),
                                        Flags());
  const auto& ops = pixels.canvas.operations();
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_EQ(ops[0].kind, Kind::kClipRect);
  EXPECT_EQ(ops[0].clip_op, SkClipOp::kIntersect);
  EXPECT_EQ(ops[0].shape, SkRect::MakeLTRB(2, 3, 12, 13));
  EXPECT_EQ(ops[1].kind, Kind::kPath);
  EXPECT_TRUE(ops[1].flags.isAntiAlias());
  EXPECT_EQ(ops[1].path.CountLines(), 2);
  // Elements 1 and 3 are the ends of the two lines: bottom right at (2 + 10, 3 + 10) and bottom
  // left at (2, 3 + 10).
  EXPECT_EQ(ops[1].path.elements()[1],
            (SkPath::Element{SkPath::Verb::kLine, 12, 13}));
  EXPECT_EQ(ops[1].path.elements()[3],
            (SkPath::Element{SkPath::Verb::kLine, 2, 13}));
}

TEST(CaptionGlyphPainterTest, MinimizeAndMaximizeOfTheWindows10Style) {
  PixelCanvas pixels(1.0f);
  CaptionGlyphPainter painter;
  painter.PaintMinimizeGlyph(&pixels.canvas, gfx::Rect(0, 0, 10, 9), Flags());
  painter.PaintMaximizeGlyph(&pixels.canvas, gfx::Rect(0, 0, 10, 10), Flags());
  // A negative size counts as none.
  painter.PaintMaximizeGlyph(&pixels.canvas, gfx::Rect(0, 0, -4, 10), Flags());
  const auto& ops = pixels.canvas.operations();
  ASSERT_EQ(ops.size(), 3u);
  // Half of the height 9 in whole numbers is 4, which keeps the line on a whole pixel row.
  EXPECT_EQ(ops[0].path.elements()[0],
            (SkPath::Element{SkPath::Verb::kMove, 0, 4}));
  EXPECT_EQ(ops[0].path.elements()[1],
            (SkPath::Element{SkPath::Verb::kLine, 10, 4}));
  EXPECT_EQ(ops[1].shape, SkRect::MakeLTRB(0.5f, 0.5f, 9.5f, 9.5f));
  // The width -4 becomes 0, and the half-stroke inset then puts the right edge at 0 - 0.5.
  EXPECT_EQ(ops[2].shape.fRight, -0.5f);
}

TEST(CaptionGlyphPainterTest, RoundedStyleSmoothsAndRoundsItsCorners) {
  PixelCanvas pixels(1.5f);
  RoundedCaptionGlyphPainter painter;
  painter.PaintMaximizeGlyph(&pixels.canvas, gfx::Rect(0, 0, 10, 10), Flags());
  painter.PaintRestoreGlyph(&pixels.canvas, gfx::Rect(0, 0, 10, 10), Flags());
  const auto& ops = pixels.canvas.operations();
  // One operation for the maximize glyph, then front, clip and back for the restore glyph.
  ASSERT_EQ(ops.size(), 4u);
  EXPECT_EQ(ops[0].kind, Kind::kRoundRect);
  EXPECT_TRUE(ops[0].flags.isAntiAlias());
  // floor(1.5 x 1.5) = 2.
  EXPECT_EQ(ops[0].radius, 2.0f);
  // The front, 3 down and 3 narrower after the half-stroke inset.
  EXPECT_EQ(ops[1].shape, SkRect::MakeLTRB(0.5f, 3.5f, 6.5f, 9.5f));
  EXPECT_EQ(ops[2].kind, Kind::kClipPath);
  EXPECT_TRUE(ops[2].anti_alias);
  EXPECT_EQ(ops[2].path.round_rects()[0].left, -2.0f);
  EXPECT_EQ(ops[3].path.round_rects()[0].radius_x, 4.0f);
  EXPECT_EQ(ops[3].path.round_rects()[0].left, 3.5f);
}

TEST(CaptionGlyphPainterTest, WindowsElevenGetsTheRoundedPainter) {
  base::win::SetVersionForTesting(base::win::Version::WIN10_20H1);
  // The pointer is compared while the temporary owner still lives, so it must not be kept for
  // later.
  EXPECT_EQ(dynamic_cast<RoundedCaptionGlyphPainter*>(
                CreateCaptionGlyphPainter().get()),
            nullptr);
  base::win::SetVersionForTesting(base::win::Version::WIN11);
  EXPECT_NE(dynamic_cast<RoundedCaptionGlyphPainter*>(
                CreateCaptionGlyphPainter().get()),
            nullptr);
  base::win::SetVersionForTesting(base::win::Version::WIN11_23H2);
}

}  // namespace
}  // namespace vireo
