#include "platform/ui/gfx/codec/pixel_conversion.h"

#include <cstring>

namespace gfx {

void PremultiplyRow(uint8_t* pixels, size_t count) {
  for (size_t i = 0; i < count; ++i, pixels += 4) {
    const unsigned a = pixels[3];
    if (a == 255) {
      continue;
    }
    for (int c = 0; c < 3; ++c) {
      // Rounded a * c / 255.
      const unsigned v = pixels[c] * a + 128;
      pixels[c] = static_cast<uint8_t>((v + (v >> 8)) >> 8);
    }
  }
}

void CopyUnpremultiplied(const SkBitmap& bitmap, uint8_t* out) {
  const size_t row_length = static_cast<size_t>(bitmap.width()) * 4;
  for (int y = 0; y < bitmap.height(); ++y) {
    const auto* in = reinterpret_cast<const uint8_t*>(bitmap.getAddr32(0, y));
    memcpy(out, in, row_length);
    if (!bitmap.isOpaque()) {
      for (size_t x = 0; x < row_length; x += 4) {
        const unsigned a = out[x + 3];
        if (a == 0 || a == 255) {
          continue;
        }
        for (int c = 0; c < 3; ++c) {
          const unsigned v = (out[x + c] * 255 + a / 2) / a;
          out[x + c] = static_cast<uint8_t>(v > 255 ? 255 : v);
        }
      }
    }
    out += row_length;
  }
}

}  // namespace gfx
