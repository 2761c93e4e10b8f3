#ifndef PLATFORM_SKIA_SK_CANVAS_H_
#define PLATFORM_SKIA_SK_CANVAS_H_

#include <memory>
#include <string>

#include "platform/skia/sk_bitmap.h"
#include "platform/skia/sk_color.h"
#include "platform/skia/sk_font.h"
#include "platform/skia/sk_paint.h"
#include "platform/skia/sk_path.h"
#include "platform/skia/sk_pixmap.h"
#include "platform/skia/sk_rect.h"

struct SkCanvasSurface;

// A raster canvas drawing into the pixels of a 32-bit premultiplied bitmap
// (with cairo). The canvas shares the bitmap's pixels. One thread at
// a time.
class SkCanvas {
 public:
  // A canvas on `bitmap`'s pixels; a bitmap without them gives a canvas
  // that draws nothing.
  explicit SkCanvas(const SkBitmap& bitmap);
  SkCanvas(const SkCanvas&) = delete;
  SkCanvas& operator=(const SkCanvas&) = delete;
  ~SkCanvas();

  // Sets every pixel inside the clip to `color` (`SkBlendMode::kSrc`).
  void clear(SkColor color);
  void drawColor(SkColor color, SkBlendMode mode = SkBlendMode::kSrcOver);
  void drawCircle(float cx, float cy, float radius, const SkPaint& paint);
  void drawRect(const SkRect& rect, const SkPaint& paint);
  void drawPath(const SkPath& path, const SkPaint& paint);
  // Draws `bitmap` with its top-left corner at (x, y), blended over.
  void drawImage(const SkBitmap& bitmap, float x, float y);
  // Draws UTF-8 `text` with its origin on the baseline at (x, y).
  void drawString(const std::string& text,
                  float x,
                  float y,
                  const SkFont& font,
                  const SkPaint& paint);

  void clipRect(const SkRect& rect,
                SkClipOp op = SkClipOp::kIntersect,
                bool anti_alias = false);
  void clipPath(const SkPath& path,
                SkClipOp op = SkClipOp::kIntersect,
                bool anti_alias = false);

  int save();
  void restore();

  int width() const { return bitmap_.width(); }
  int height() const { return bitmap_.height(); }
  // The pixels drawn into; false when the canvas has none.
  bool peekPixels(SkPixmap* pixmap) const;

 private:
  // Shares the pixels' ownership, so a canvas over a mapping keeps it.
  SkBitmap bitmap_;
  std::unique_ptr<SkCanvasSurface> surface_;
};

#endif  // PLATFORM_SKIA_SK_CANVAS_H_
