#ifndef PLATFORM_UI_GFX_CODEC_IMAGE_DECODER_H_
#define PLATFORM_UI_GFX_CODEC_IMAGE_DECODER_H_

#include <cstdint>
#include <span>

#include "platform/skia/sk_bitmap.h"

namespace gfx {

// Decodes PNG, JPEG, GIF (its first frame) or WebP, told apart by their
// signatures, into a native 32-bit premultiplied bitmap; a bitmap without
// pixels for anything else, a damaged file or a size past what the codecs
// make.
SkBitmap DecodeImage(std::span<const uint8_t> input);

}  // namespace gfx

#endif  // PLATFORM_UI_GFX_CODEC_IMAGE_DECODER_H_
