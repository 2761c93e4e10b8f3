/*
 * Builds 32-bit image descriptions and works out how many bytes a row and a whole buffer take,
 * guarding the arithmetic against overflow.
 */
#include "platform/skia/sk_image_info.h"

#include <cstdint>
#include <limits>

SkImageInfo SkImageInfo::MakeN32(int width,
                                 int height,
                                 SkAlphaType alpha_type) {
  SkImageInfo info;
  info.width_ = width;
  info.height_ = height;
  info.color_type_ = kN32_SkColorType;
  info.alpha_type_ = alpha_type;
  return info;
}

SkImageInfo SkImageInfo::MakeN32Premul(int width, int height) {
  return MakeN32(width, height, kPremul_SkAlphaType);
}

size_t SkImageInfo::minRowBytes() const {
  // Multiplied in 64 bits: a width of 600,000,000 at 4 bytes gives 2,400,000,000, which is past
  // the int32_t limit and so returns 0.
  const int64_t row = static_cast<int64_t>(width_) * bytesPerPixel();
  if (row < 0 || row > std::numeric_limits<int32_t>::max()) {
    return 0;
  }
  return static_cast<size_t>(row);
}

size_t SkImageInfo::computeByteSize(size_t row_bytes) const {
  if (height_ == 0) {
    return 0;
  }
  constexpr size_t kOverflow = std::numeric_limits<size_t>::max();
  if (width_ < 0 || height_ < 0) {
    return kOverflow;
  }
  // The last row counts only its pixels, not its padding: 10 by 3 pixels at 4 bytes with 48-byte
  // rows take 2 * 48 + 40 = 136.
  const size_t rows = static_cast<size_t>(height_) - 1;
  if (row_bytes != 0 && rows > kOverflow / row_bytes) {
    return kOverflow;
  }
  const size_t last = static_cast<size_t>(width_) * bytesPerPixel();
  if (rows * row_bytes > kOverflow - last) {
    return kOverflow;
  }
  return rows * row_bytes + last;
}

SkImageInfo SkImageInfo::makeAlphaType(SkAlphaType alpha_type) const {
  SkImageInfo info = *this;
  info.alpha_type_ = alpha_type;
  return info;
}
