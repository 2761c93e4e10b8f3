/*
 * Tests the canvas by drawing into small bitmaps and reading single pixels back. The canvas lives
 * in an inner block, so it is gone before the bitmap it drew on is examined. Shapes, clips, images
 * and text are checked mostly through alpha, which tells covered, partly covered and untouched
 * pixels apart; the path test needs no canvas at all.
 */
#include "platform/skia/sk_canvas.h"

#include <gtest/gtest.h>

namespace {

uint8_t AlphaAt(const SkBitmap& bitmap, int x, int y) {
  return static_cast<uint8_t>(bitmap.getColor32(x, y) >> 24);
}

// Several tests draw without clearing first and expect alpha 0 elsewhere, so they depend on new
// pixels starting out transparent.
SkBitmap Make(int width, int height) {
  SkBitmap bitmap;
  EXPECT_TRUE(bitmap.tryAllocN32Pixels(width, height));
  return bitmap;
}

TEST(SkCanvasTest, AntiAliasedCircleIsSolidInsideAndSoftAtItsEdge) {
  SkBitmap bitmap = Make(16, 16);
  {
    SkCanvas canvas(bitmap);
    canvas.clear(0xFFFFFFFF);
    // Clearing must replace pixels, not blend: transparent blended over the white would leave it
    // white.
    canvas.clear(SK_ColorTRANSPARENT);
    SkPaint paint;
    paint.setAntiAlias(true);
    paint.setColor(0xFF26252D);
    canvas.drawCircle(8, 8, 8, paint);
  }
  EXPECT_EQ(bitmap.getColor32(8, 8), 0xFF26252Du);
  EXPECT_EQ(AlphaAt(bitmap, 0, 0), 0);
  EXPECT_EQ(AlphaAt(bitmap, 15, 15), 0);
  // The edge pixel half way up the left side is partly covered.
  const uint8_t edge = AlphaAt(bitmap, 0, 8);
  EXPECT_GT(edge, 0);
  // This pixel's centre (1.5, 3.5) is about 7.9 from (8, 8), just inside the radius, but its outer
  // corner (1, 3) is about 8.6 away, so it is covered only in part.
  EXPECT_LT(AlphaAt(bitmap, 1, 3), 255);
}

TEST(SkCanvasTest, ClipsLimitImagesAndFills) {
  // The oval fills the 16x16 square and misses its corners. Intersect therefore keeps the centre
  // and difference the corner, each the reverse of the other.
  struct Case {
    const char* name;
    SkClipOp op;
    uint8_t corner_alpha;
    uint8_t centre_alpha;
  } cases[] = {
      {"intersect", SkClipOp::kIntersect, 0, 255},
      {"difference", SkClipOp::kDifference, 255, 0},
  };
  SkBitmap source = Make(16, 16);
  {
    SkCanvas canvas(source);
    canvas.clear(0xFF0000FF);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SkBitmap bitmap = Make(16, 16);
    {
      SkCanvas canvas(bitmap);
      SkPath oval;
      oval.addOval(SkRect::MakeWH(16, 16));
      canvas.clipPath(oval, c.op, true);
      canvas.drawImage(source, 0, 0);
    }
    EXPECT_EQ(AlphaAt(bitmap, 0, 0), c.corner_alpha);
    EXPECT_EQ(AlphaAt(bitmap, 8, 8), c.centre_alpha);
  }
}

TEST(SkCanvasTest, ImageLandsAtItsOffsetAndSaveRestoreDropsTheClip) {
  SkBitmap source = Make(4, 2);
  {
    SkCanvas canvas(source);
    canvas.clear(0xFF00FF00);
  }
  SkBitmap bitmap = Make(8, 8);
  {
    SkCanvas canvas(bitmap);
    canvas.save();
    canvas.clipRect(SkRect::MakeWH(1, 1));
    // If the 1x1 clip outlived this call, the image drawn at (2, 3) would be cut away entirely.
    canvas.restore();
    canvas.drawImage(source, 2, 3);
  }
  // A 4x2 image at (2, 3) covers columns 2 to 5 and rows 3 to 4. The first two points are its
  // opposite corners, the next two lie one pixel past its bottom and right.
  EXPECT_EQ(bitmap.getColor32(2, 3), 0xFF00FF00u);
  EXPECT_EQ(bitmap.getColor32(5, 4), 0xFF00FF00u);
  EXPECT_EQ(AlphaAt(bitmap, 2, 5), 0);
  EXPECT_EQ(AlphaAt(bitmap, 6, 3), 0);
}

TEST(SkCanvasTest, TextInkStaysInsideItsMeasuredBounds) {
  const std::string text = "88";
  SkFont font(12);
  SkRect bounds;
  // The bounds are relative to the text's origin on the baseline, which is why x and y are added
  // to them in the pixel checks below.
  const float advance = font.measureText(text.data(), text.size(),
                                         SkTextEncoding::kUTF8, &bounds);
  if (bounds.isEmpty()) {
    GTEST_SKIP() << "no font installed";
  }
  EXPECT_GT(advance, 0);
  EXPECT_LT(bounds.fTop, 0);  // Above the baseline.
  SkBitmap bitmap = Make(40, 40);
  const float x = 10, y = 25;
  {
    SkCanvas canvas(bitmap);
    SkPaint paint;
    paint.setColor(SK_ColorWHITE);
    canvas.drawString(text, x, y, font, paint);
  }
  int inked = 0;
  for (int py = 0; py < 40; ++py) {
    for (int px = 0; px < 40; ++px) {
      if (!AlphaAt(bitmap, px, py)) {
        continue;
      }
      ++inked;
      // The extra pixel on each side allows for soft glyph edges and for the cast dropping the
      // fraction.
      EXPECT_GE(px, static_cast<int>(x + bounds.fLeft) - 1);
      EXPECT_LE(px, static_cast<int>(x + bounds.fRight) + 1);
      EXPECT_GE(py, static_cast<int>(y + bounds.fTop) - 1);
      EXPECT_LE(py, static_cast<int>(y + bounds.fBottom) + 1);
    }
  }
  // Without this, text that drew nothing would pass, as the loop checks only inked pixels.
  EXPECT_GT(inked, 10);
  // A larger size measures larger.
  SkRect larger;
  SkFont(24).measureText(text.data(), text.size(), SkTextEncoding::kUTF8,
                         &larger);
  EXPECT_GT(larger.height(), bounds.height());
}

TEST(SkCanvasTest, PathRecordsContoursAndCountsItsLines) {
  SkPath path;
  path.moveTo(0, 0).lineTo(4, 4).moveTo(4, 0).lineTo(0, 4);
  // Each moveTo starts a new contour and is stored as an element but is no line: four elements,
  // two lines.
  EXPECT_EQ(path.CountLines(), 2);
  EXPECT_EQ(path.elements().size(), 4u);
  EXPECT_FALSE(path.isEmpty());
  EXPECT_TRUE(SkPath().isEmpty());
}

}  // namespace
