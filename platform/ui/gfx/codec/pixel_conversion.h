#ifndef PLATFORM_UI_GFX_CODEC_PIXEL_CONVERSION_H_
#define PLATFORM_UI_GFX_CODEC_PIXEL_CONVERSION_H_

#include <cstddef>
#include <cstdint>

#include "platform/skia/sk_bitmap.h"

namespace gfx {

// Largest bitmap the codecs make, in bytes: sizes past it are refused
// before any allocation.
inline constexpr size_t kMaxDecodedBytes = size_t{1} << 30;

// Premultiplies BGRA pixels in place.
void PremultiplyRow(uint8_t* pixels, size_t count);
// One row of premultiplied BGRA as unpremultiplied BGRA.
void UnpremultiplyRow(const uint8_t* in, uint8_t* out, size_t count);
// `bitmap`'s pixels as tightly packed unpremultiplied BGRA.
void CopyUnpremultiplied(const SkBitmap& bitmap, uint8_t* out);
// True when each of the `count` BGRA pixels has alpha 255.
bool RowIsOpaque(const uint8_t* pixels, size_t count);
// True when every pixel of `bitmap` has alpha 255.
bool AllPixelsOpaque(const SkBitmap& bitmap);

}  // namespace gfx

#endif  // PLATFORM_UI_GFX_CODEC_PIXEL_CONVERSION_H_
