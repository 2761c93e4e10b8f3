#ifndef PLATFORM_UI_GFX_IMAGE_SKIA_OPERATIONS_H_
#define PLATFORM_UI_GFX_IMAGE_SKIA_OPERATIONS_H_

#include "platform/skia/image_operations.h"
#include "platform/ui/gfx/geometry/rect.h"
#include "platform/ui/gfx/geometry/size.h"
#include "platform/ui/gfx/image_skia.h"

namespace gfx {

// Derived images: every representation of the source, transformed at its
// own scale. A null image when the result has no pixels.
class ImageSkiaOperations {
 public:
  ImageSkiaOperations() = delete;

  // `source` resampled to `target_dip_size` with `method`.
  static ImageSkia CreateResizedImage(
      const ImageSkia& source,
      skia::ImageOperations::ResizeMethod method,
      const Size& target_dip_size);
  // The part of `source` inside `subset_bounds` (in DIP), clipped.
  static ImageSkia ExtractSubset(const ImageSkia& source,
                                 const Rect& subset_bounds);
};

}  // namespace gfx

#endif  // PLATFORM_UI_GFX_IMAGE_SKIA_OPERATIONS_H_
