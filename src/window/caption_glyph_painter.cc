/*
 * Draws the caption symbols as stroked outlines on a canvas. The base painter has square corners
 * and handles all four symbols; the rounded one replaces only maximise and restore, and the
 * factory function picks between them by Windows version. Outlines are inset by half their stroke
 * to stay within the given rectangle. The restore and close glyphs leave a clip behind, so the
 * caller has to save the canvas before a call and restore it afterwards.
 */
#include "src/window/caption_glyph_painter.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/base/win/windows_version.h"

namespace vireo {

namespace {

// Converting a float that does not fit an int is undefined in C++, so NaN becomes 0 and large
// values stop at the limits. Otherwise 2.7 gives 2 and -0.5 gives -1.
int SaturatedFloor(float value) {
  if (std::isnan(value)) {
    return 0;
  }
  const float floored = std::floor(value);
  // The int maximum rounds up to 2^31 as a float, so `>=` also catches the first value that no
  // longer fits.
  if (floored >= static_cast<float>(std::numeric_limits<int>::max())) {
    return std::numeric_limits<int>::max();
  }
  if (floored <= static_cast<float>(std::numeric_limits<int>::min())) {
    return std::numeric_limits<int>::min();
  }
  return static_cast<int>(floored);
}

// A negative size counts as zero, so a button smaller than its margins yields an empty glyph area
// and not an inverted one.
SkRect ToSkRect(const gfx::Rect& rect) {
  return SkRect::MakeXYWH(static_cast<float>(rect.x()),
                          static_cast<float>(rect.y()),
                          static_cast<float>(std::max(rect.width(), 0)),
                          static_cast<float>(std::max(rect.height(), 0)));
}

// Shrinks by half the stroke on every side, so the stroke stays inside.
SkRect InsetByHalfStroke(SkRect rect, float stroke) {
  // A stroke straddles its line: on a span from 0 to 12, a stroke of 2 runs along 1 to 11 and
  // covers exactly 0 to 12.
  rect.fLeft += stroke / 2;
  rect.fTop += stroke / 2;
  rect.fRight -= stroke / 2;
  rect.fBottom -= stroke / 2;
  return rect;
}

SkRect Offset(SkRect rect, float dx, float dy) {
  return SkRect::MakeLTRB(rect.fLeft + dx, rect.fTop + dy, rect.fRight + dx,
                          rect.fBottom + dy);
}

SkRect Outset(SkRect rect, float by) {
  return SkRect::MakeLTRB(rect.fLeft - by, rect.fTop - by, rect.fRight + by,
                          rect.fBottom + by);
}

// Works on a copy, so the outline style holds whatever the caller's paint says.
SkPaint Stroked(const SkPaint& flags) {
  SkPaint stroked = flags;
  stroked.setStyle(SkPaint::kStroke_Style);
  return stroked;
}

}  // namespace

CaptionGlyphPainter::~CaptionGlyphPainter() = default;

void CaptionGlyphPainter::PaintMinimizeGlyph(gfx::Canvas* canvas,
                                             const gfx::Rect& rect,
                                             const SkPaint& flags) {
  const SkRect r = ToSkRect(rect);
  // Integer halving puts the line on a whole coordinate: y 10 with height 9 gives 14.
  const float cy =
      static_cast<float>(rect.y() + std::max(rect.height(), 0) / 2);
  SkPath line;
  line.moveTo(r.fLeft, cy).lineTo(r.fRight, cy);
  canvas->DrawPath(line, Stroked(flags));
}

void CaptionGlyphPainter::PaintMaximizeGlyph(gfx::Canvas* canvas,
                                             const gfx::Rect& rect,
                                             const SkPaint& flags) {
  canvas->DrawRect(InsetByHalfStroke(ToSkRect(rect), flags.getStrokeWidth()),
                   Stroked(flags));
}

void CaptionGlyphPainter::PaintRestoreGlyph(gfx::Canvas* canvas,
                                            const gfx::Rect& rect,
                                            const SkPaint& flags) {
  const float w = flags.getStrokeWidth();
  // Floored so that the two squares lie whole pixels apart: an image scale of 1.25 gives 2, not
  // 2.5.
  const float d = static_cast<float>(SaturatedFloor(2 * canvas->image_scale()));
  SkRect front = ToSkRect(rect);
  // Giving up `d` at the top and right makes room for the back square. With a 12 by 9 area at (17,
  // 10) and `d` 2, the front spans 17 to 27 and 12 to 19, the back 19 to 29 and 10 to 17.
  front.fTop += d;
  front.fRight -= d;
  canvas->DrawRect(InsetByHalfStroke(front, w), Stroked(flags));
  // The back window shows only where the front one does not cover it.
  canvas->ClipRect(front, SkClipOp::kDifference, false);
  canvas->DrawRect(InsetByHalfStroke(Offset(front, d, -d), w), Stroked(flags));
}

void CaptionGlyphPainter::PaintCloseGlyph(gfx::Canvas* canvas,
                                          const gfx::Rect& rect,
                                          const SkPaint& flags) {
  SkPaint smooth = Stroked(flags);
  smooth.setAntiAlias(true);
  const SkRect r = ToSkRect(rect);
  // Cuts off the stroke ends that would stick out past the corners.
  canvas->ClipRect(r, SkClipOp::kIntersect, false);
  SkPath cross;
  cross.moveTo(r.fLeft, r.fTop).lineTo(r.fRight, r.fBottom);
  cross.moveTo(r.fRight, r.fTop).lineTo(r.fLeft, r.fBottom);
  canvas->DrawPath(cross, smooth);
}

void RoundedCaptionGlyphPainter::PaintMaximizeGlyph(gfx::Canvas* canvas,
                                                    const gfx::Rect& rect,
                                                    const SkPaint& flags) {
  SkPaint smooth = Stroked(flags);
  smooth.setAntiAlias(true);
  // Whole pixels again: scale 1 gives a radius of 1, scale 2 gives 3.
  const float radius =
      static_cast<float>(SaturatedFloor(canvas->image_scale() * kCornerFactor));
  canvas->DrawRoundRect(
      InsetByHalfStroke(ToSkRect(rect), flags.getStrokeWidth()), radius,
      smooth);
}

void RoundedCaptionGlyphPainter::PaintRestoreGlyph(gfx::Canvas* canvas,
                                                   const gfx::Rect& rect,
                                                   const SkPaint& flags) {
  SkPaint smooth = Stroked(flags);
  smooth.setAntiAlias(true);
  const float w = flags.getStrokeWidth();
  // Unlike the square variant this offset keeps its fraction; the edges are anti-aliased.
  const float o = 2 * canvas->image_scale();
  const float radius =
      static_cast<float>(SaturatedFloor(canvas->image_scale() * kCornerFactor));
  SkRect front = InsetByHalfStroke(ToSkRect(rect), w);
  front.fTop += o;
  front.fRight -= o;
  canvas->DrawRoundRect(front, radius, smooth);
  SkPath cut;
  // The cut ends where the back outline's inner edge begins. With `o` 2 and `w` 1 it reaches 1.5
  // past the front's line, so a clear gap remains and the back's top and right sides stay whole.
  const SkRect grown = Outset(front, o - w / 2);
  cut.addRoundRect(grown.fLeft, grown.fTop, grown.fRight, grown.fBottom, radius,
                   radius);
  // Set only after the front is drawn, because the front lies inside the cut.
  canvas->ClipPath(cut, SkClipOp::kDifference, true);
  // The back window's upper-right corner is rounder.
  const SkRect back = Offset(front, o, -o);
  SkPath back_path;
  back_path.addRoundRect(back.fLeft, back.fTop, back.fRight, back.fBottom,
                         2 * radius, 2 * radius);
  canvas->DrawPath(back_path, smooth);
}

std::unique_ptr<CaptionGlyphPainter> CreateCaptionGlyphPainter() {
  if (base::win::GetVersion() < base::win::Version::WIN11) {
    return std::make_unique<CaptionGlyphPainter>();
  }
  return std::make_unique<RoundedCaptionGlyphPainter>();
}

}  // namespace vireo
