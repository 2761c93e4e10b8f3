#include "platform/ui/gfx/codec/png_codec.h"

#include <png.h>

#include <cstring>
#include <memory>

#include "platform/ui/gfx/codec/pixel_conversion.h"

namespace gfx {

// static
SkBitmap PNGCodec::Decode(std::span<const uint8_t> input) {
  png_image image;
  memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  if (input.empty() ||
      !png_image_begin_read_from_memory(&image, input.data(), input.size())) {
    png_image_free(&image);
    return SkBitmap();
  }
  image.format = PNG_FORMAT_BGRA;
  const size_t bytes = PNG_IMAGE_SIZE(image);
  SkBitmap bitmap;
  if (image.width == 0 || image.height == 0 || image.width > INT32_MAX / 4 ||
      image.height > INT32_MAX || bytes > kMaxDecodedBytes ||
      !bitmap.tryAllocN32Pixels(static_cast<int>(image.width),
                                static_cast<int>(image.height))) {
    png_image_free(&image);
    return SkBitmap();
  }
  if (!png_image_finish_read(&image, nullptr, bitmap.getPixels(),
                             static_cast<png_int_32>(bitmap.rowBytes()),
                             nullptr)) {
    png_image_free(&image);
    return SkBitmap();
  }
  for (int y = 0; y < bitmap.height(); ++y) {
    PremultiplyRow(reinterpret_cast<uint8_t*>(bitmap.getAddr32(0, y)),
                   bitmap.width());
  }
  return bitmap;
}

// static
bool PNGCodec::EncodeBGRASkBitmap(const SkBitmap& bitmap,
                                  bool discard_transparency,
                                  std::vector<uint8_t>* output) {
  if (bitmap.drawsNothing()) {
    return false;
  }
  const size_t row_length = static_cast<size_t>(bitmap.width()) * 4;
  std::unique_ptr<uint8_t[]> pixels(new uint8_t[row_length * bitmap.height()]);
  CopyUnpremultiplied(bitmap, pixels.get());

  png_image image;
  memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(bitmap.width());
  image.height = static_cast<png_uint_32>(bitmap.height());
  image.format = PNG_FORMAT_BGRA;
  if (discard_transparency) {
    // Drops the alpha bytes: libpng reads BGR from 4-byte pixels when
    // told the row stride.
    image.format = PNG_FORMAT_BGR;
    for (size_t i = 0, o = 0; i < row_length * bitmap.height(); i += 4) {
      pixels[o++] = pixels[i];
      pixels[o++] = pixels[i + 1];
      pixels[o++] = pixels[i + 2];
    }
  }
  png_alloc_size_t size = 0;
  if (!png_image_write_get_memory_size(image, size, 0, pixels.get(), 0,
                                       nullptr)) {
    return false;
  }
  output->resize(size);
  if (!png_image_write_to_memory(&image, output->data(), &size, 0, pixels.get(),
                                 0, nullptr)) {
    output->clear();
    return false;
  }
  output->resize(size);
  return true;
}

}  // namespace gfx
