#ifndef PLATFORM_SKIA_IMAGE_OPERATIONS_H_
#define PLATFORM_SKIA_IMAGE_OPERATIONS_H_

#include "platform/skia/sk_bitmap.h"

namespace skia {

// Resampling of 32-bit premultiplied bitmaps with separable filters.
class ImageOperations {
 public:
  // Quality levels: good is a bilinear (triangle) filter, better a
  // two-lobe Lanczos filter, best a three-lobe Lanczos filter. When
  // shrinking, each filter widens with the scale so every source pixel
  // counts.
  enum ResizeMethod {
    RESIZE_GOOD = 0,
    RESIZE_BETTER = 1,
    RESIZE_BEST = 2,
  };

  ImageOperations() = delete;

  // `source` resampled to `dest_width` x `dest_height`. An empty bitmap
  // when the source draws nothing, a size is not above 0, or the pixels
  // cannot be allocated.
  static SkBitmap Resize(const SkBitmap& source,
                         ResizeMethod method,
                         int dest_width,
                         int dest_height);
};

}  // namespace skia

#endif  // PLATFORM_SKIA_IMAGE_OPERATIONS_H_
