/*
 * Builds resized or cropped images by converting DIP measures to pixels separately for each
 * representation's scale. A representation that cannot be produced is left out while the rest go
 * on, so the result may have fewer scales than the source.
 */
#include "platform/ui/gfx/image_skia_operations.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/ui/gfx/codec/pixel_conversion.h"

namespace gfx {
namespace {

int ScaleDimension(int dip, float scale) {
  // Sizes round to nearest: 3 DIP at scale 1.5 is 4.5, which becomes 5 pixels.
  const double pixels = std::round(static_cast<double>(dip) * scale);
  if (pixels >= std::numeric_limits<int>::max()) {
    return std::numeric_limits<int>::max();
  }
  return pixels > 0 ? static_cast<int>(pixels) : 0;
}

int ScaleOrigin(int dip, float scale) {
  // Origins round down, also below zero: 3 at scale 1.5 gives 4, and -3 gives -5. Negative origins
  // are kept, unlike negative dimensions.
  const double pixels = std::floor(static_cast<double>(dip) * scale);
  if (pixels >= std::numeric_limits<int>::max()) {
    return std::numeric_limits<int>::max();
  }
  if (pixels <= std::numeric_limits<int>::min()) {
    return std::numeric_limits<int>::min();
  }
  return static_cast<int>(pixels);
}

}  // namespace

// static
ImageSkia ImageSkiaOperations::CreateResizedImage(
    const ImageSkia& source,
    skia::ImageOperations::ResizeMethod method,
    const Size& target_dip_size) {
  ImageSkia result;
  for (const ImageSkiaRep& rep : source.image_reps()) {
    const int width = ScaleDimension(target_dip_size.width(), rep.scale());
    const int height = ScaleDimension(target_dip_size.height(), rep.scale());
    // Beyond what a decoder would make: refused before any allocation.
    if (static_cast<uint64_t>(width) * height > kMaxDecodedBytes / 4) {
      continue;
    }
    SkBitmap resized =
        skia::ImageOperations::Resize(rep.GetBitmap(), method, width, height);
    // A resize that yields no pixels adds nothing, since AddRepresentation ignores null bitmaps.
    result.AddRepresentation(ImageSkiaRep(resized, rep.scale()));
  }
  return result;
}

// static
ImageSkia ImageSkiaOperations::ExtractSubset(const ImageSkia& source,
                                             const Rect& subset_bounds) {
  ImageSkia result;
  if (subset_bounds.IsEmpty()) {
    return result;
  }
  for (const ImageSkiaRep& rep : source.image_reps()) {
    const float scale = rep.scale();
    SkBitmap subset;
    if (!rep.GetBitmap().extractSubset(
            &subset, ScaleOrigin(subset_bounds.x(), scale),
            ScaleOrigin(subset_bounds.y(), scale),
            ScaleDimension(subset_bounds.width(), scale),
            ScaleDimension(subset_bounds.height(), scale))) {
      continue;
    }
    result.AddRepresentation(ImageSkiaRep(subset, scale));
  }
  return result;
}

}  // namespace gfx
