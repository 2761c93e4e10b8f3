#ifndef PLATFORM_UI_GFX_CODEC_JPEG_CODEC_H_
#define PLATFORM_UI_GFX_CODEC_JPEG_CODEC_H_

#include <cstdint>
#include <span>
#include <vector>

#include "platform/skia/sk_bitmap.h"

namespace gfx {

// JPEG through libjpeg-turbo.
class JPEGCodec {
 public:
  JPEGCodec() = delete;

  // An opaque native 32-bit bitmap; one without pixels for bytes that are
  // no decodable JPEG or whose size is beyond what a bitmap can hold.
  static SkBitmap Decode(std::span<const uint8_t> input);
  // Encodes `bitmap` at `quality` (clamped to 1..100 by the library); the
  // colour is taken without alpha. False for a bitmap without pixels.
  static bool Encode(const SkBitmap& bitmap,
                     int quality,
                     std::vector<uint8_t>* output);
};

}  // namespace gfx

#endif  // PLATFORM_UI_GFX_CODEC_JPEG_CODEC_H_
