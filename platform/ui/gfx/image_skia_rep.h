#ifndef PLATFORM_UI_GFX_IMAGE_SKIA_REP_H_
#define PLATFORM_UI_GFX_IMAGE_SKIA_REP_H_

#include "platform/skia/sk_bitmap.h"

namespace gfx {

// One bitmap of an image with the scale factor it was made for. Scale 0
// marks an unscaled representation, which counts as 1.0.
class ImageSkiaRep {
 public:
  ImageSkiaRep() = default;
  ImageSkiaRep(const SkBitmap& bitmap, float scale)
      : bitmap_(bitmap), scale_(scale) {}

  const SkBitmap& GetBitmap() const { return bitmap_; }
  float scale() const { return unscaled() ? 1.0f : scale_; }
  bool unscaled() const { return scale_ == 0.0f; }
  bool is_null() const { return bitmap_.isNull(); }
  int pixel_width() const { return bitmap_.width(); }
  int pixel_height() const { return bitmap_.height(); }
  // In device-independent pixels: pixels over the scale, truncated.
  int GetWidth() const;
  int GetHeight() const;

 private:
  SkBitmap bitmap_;
  float scale_ = 0.0f;
};

}  // namespace gfx

#endif  // PLATFORM_UI_GFX_IMAGE_SKIA_REP_H_
