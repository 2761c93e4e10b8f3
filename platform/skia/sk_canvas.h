#ifndef PLATFORM_SKIA_SK_CANVAS_H_
#define PLATFORM_SKIA_SK_CANVAS_H_

#include "platform/skia/sk_bitmap.h"
#include "platform/skia/sk_pixmap.h"

// A raster canvas that draws into one bitmap's pixels. Only what its users
// need: the size and the pixels.
class SkCanvas {
 public:
  explicit SkCanvas(const SkBitmap& bitmap);
  SkCanvas(const SkCanvas&) = delete;
  SkCanvas& operator=(const SkCanvas&) = delete;
  ~SkCanvas();

  int width() const { return bitmap_.width(); }
  int height() const { return bitmap_.height(); }
  // The pixels drawn into; false when the canvas has none.
  bool peekPixels(SkPixmap* pixmap) const;

 private:
  SkBitmap bitmap_;
};

#endif  // PLATFORM_SKIA_SK_CANVAS_H_
