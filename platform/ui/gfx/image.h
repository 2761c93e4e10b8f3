#ifndef PLATFORM_UI_GFX_IMAGE_H_
#define PLATFORM_UI_GFX_IMAGE_H_

#include <cstdint>
#include <vector>

#include "platform/skia/sk_bitmap.h"
#include "platform/ui/gfx/image_skia.h"

namespace gfx {

// The engine's image: empty, or an image-skia representation (shared with
// every copy). A value type; cheap to copy.
class Image {
 public:
  Image();
  // Empty when `image_skia` is null.
  explicit Image(const ImageSkia& image_skia);
  Image(const Image& other);
  Image& operator=(const Image& other);
  ~Image();

  static Image CreateFrom1xBitmap(const SkBitmap& bitmap);

  bool IsEmpty() const { return image_skia_.isNull(); }
  bool HasRepresentation() const { return !IsEmpty(); }
  // The image-skia representation; null for an empty image.
  ImageSkia AsImageSkia() const { return image_skia_; }
  const ImageSkia* ToImageSkia() const;
  // The 1.0 representation's bitmap; one without pixels when empty.
  SkBitmap AsBitmap() const;
  // The PNG form of the 1.0 representation; empty when empty or when
  // encoding fails.
  std::vector<uint8_t> As1xPNGBytes() const;
  int Width() const { return image_skia_.width(); }
  int Height() const { return image_skia_.height(); }

 private:
  ImageSkia image_skia_;
};

}  // namespace gfx

#endif  // PLATFORM_UI_GFX_IMAGE_H_
