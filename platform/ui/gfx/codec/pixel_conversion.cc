/*
 * Converts rows of 32-bit BGRA pixels between premultiplied and straight alpha, and tests them for
 * full opacity. Both conversions look colours up in 64 KiB tables indexed by alpha * 256 + colour,
 * built on first use and read-only afterwards. The bitmap functions go row by row through
 * getAddr32 and hand the work to the row functions.
 */
#include "platform/ui/gfx/codec/pixel_conversion.h"

#include <array>
#include <cstring>

namespace gfx {
namespace {

using Table = std::array<uint8_t, 256 * 256>;

// [alpha][colour]: rounded alpha * colour / 255.
const Table& PremultiplyTable() {
  static const Table table = [] {
    Table t{};
    for (unsigned a = 0; a < 256; ++a) {
      for (unsigned c = 0; c < 256; ++c) {
        // Adding v >> 8 makes the final shift divide by 255 without a division: alpha 128 and
        // colour 200 give v = 25728, then (25728 + 100) >> 8 = 100.
        const unsigned v = c * a + 128;
        t[a * 256 + c] = static_cast<uint8_t>((v + (v >> 8)) >> 8);
      }
    }
    return t;
  }();
  return table;
}

// [alpha][colour]: rounded colour * 255 / alpha, at most 255; colour as it
// is for alpha 0.
const Table& UnpremultiplyTable() {
  static const Table table = [] {
    Table t{};
    for (unsigned a = 0; a < 256; ++a) {
      for (unsigned c = 0; c < 256; ++c) {
        unsigned v = c;
        if (a != 0 && a != 255) {
          // Alpha 0 would divide by zero. Rounding loses detail: colour 100 at alpha 128 gives
          // 199, though 200 premultiplies to 100 as well. A colour above its alpha overshoots,
          // hence the clamp below.
          v = (c * 255 + a / 2) / a;
        }
        t[a * 256 + c] = static_cast<uint8_t>(v > 255 ? 255 : v);
      }
    }
    return t;
  }();
  return table;
}

}  // namespace

void PremultiplyRow(uint8_t* pixels, size_t count) {
  const Table& table = PremultiplyTable();
  for (size_t i = 0; i < count; ++i, pixels += 4) {
    const unsigned a = pixels[3];
    if (a == 255) {
      continue;
    }
    const uint8_t* row = table.data() + a * 256;
    pixels[0] = row[pixels[0]];
    pixels[1] = row[pixels[1]];
    pixels[2] = row[pixels[2]];
  }
}

void UnpremultiplyRow(const uint8_t* in, uint8_t* out, size_t count) {
  const Table& table = UnpremultiplyTable();
  for (size_t i = 0; i < count; ++i, in += 4, out += 4) {
    const unsigned a = in[3];
    const uint8_t* row = table.data() + a * 256;
    out[0] = row[in[0]];
    out[1] = row[in[1]];
    out[2] = row[in[2]];
    out[3] = static_cast<uint8_t>(a);
  }
}

void CopyUnpremultiplied(const SkBitmap& bitmap, uint8_t* out) {
  const size_t row_length = static_cast<size_t>(bitmap.width()) * 4;
  for (int y = 0; y < bitmap.height(); ++y) {
    const auto* in = reinterpret_cast<const uint8_t*>(bitmap.getAddr32(0, y));
    if (bitmap.isOpaque()) {
      memcpy(out, in, row_length);
    } else {
      UnpremultiplyRow(in, out, static_cast<size_t>(bitmap.width()));
    }
    out += row_length;
  }
}

bool RowIsOpaque(const uint8_t* pixels, size_t count) {
  unsigned all = 255;
  for (size_t x = 0; x < count; ++x) {
    // A zero bit in one alpha survives the AND, so 254 anywhere makes the result differ from 255.
    // Zero pixels count as opaque.
    all &= pixels[x * 4 + 3];
  }
  return all == 255;
}

bool AllPixelsOpaque(const SkBitmap& bitmap) {
  if (bitmap.isOpaque()) {
    return true;
  }
  for (int y = 0; y < bitmap.height(); ++y) {
    if (!RowIsOpaque(reinterpret_cast<const uint8_t*>(bitmap.getAddr32(0, y)),
                     static_cast<size_t>(bitmap.width()))) {
      return false;
    }
  }
  return true;
}

}  // namespace gfx
