#ifndef PLATFORM_UI_GFX_CODEC_PNG_CODEC_H_
#define PLATFORM_UI_GFX_CODEC_PNG_CODEC_H_

#include <cstdint>
#include <span>
#include <vector>

#include "platform/skia/sk_bitmap.h"

namespace gfx {

// PNG through libpng. Decoded bitmaps are native 32-bit premultiplied.
class PNGCodec {
 public:
  PNGCodec() = delete;

  // A bitmap without pixels for bytes that are no complete PNG, or whose
  // size is beyond what a bitmap can hold.
  static SkBitmap Decode(std::span<const uint8_t> input);
  // Encodes `bitmap` (premultiplied) as an 8-bit RGBA PNG, or RGB with
  // `discard_transparency`. False for a bitmap without pixels.
  static bool EncodeBGRASkBitmap(const SkBitmap& bitmap,
                                 bool discard_transparency,
                                 std::vector<uint8_t>* output);
};

}  // namespace gfx

#endif  // PLATFORM_UI_GFX_CODEC_PNG_CODEC_H_
