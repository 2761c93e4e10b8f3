/*
 * Wraps an ImageSkia as a value type and derives bitmap and PNG forms from it on request, without
 * caching them.
 */
#include "platform/ui/gfx/image.h"

#include "platform/ui/gfx/codec/png_codec.h"

namespace gfx {

Image::Image() = default;
Image::Image(const ImageSkia& image_skia) : image_skia_(image_skia) {}
Image::Image(const Image& other) = default;
Image& Image::operator=(const Image& other) = default;
Image::~Image() = default;

// static
Image Image::CreateFrom1xBitmap(const SkBitmap& bitmap) {
  return Image(ImageSkia::CreateFromBitmap(bitmap, 1.0f));
}

const ImageSkia* Image::ToImageSkia() const {
  // The pointer refers to this object's own member, so it must not outlive the Image.
  return IsEmpty() ? nullptr : &image_skia_;
}

SkBitmap Image::AsBitmap() const {
  const SkBitmap* bitmap = image_skia_.bitmap();
  return bitmap ? *bitmap : SkBitmap();
}

std::vector<uint8_t> Image::As1xPNGBytes() const {
  std::vector<uint8_t> png;
  // A failed encode returns a fresh empty vector, dropping anything already written to `png`.
  if (IsEmpty() || !PNGCodec::EncodeBGRASkBitmap(AsBitmap(), false, &png)) {
    return {};
  }
  return png;
}

}  // namespace gfx
