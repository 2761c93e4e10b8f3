#ifndef PLATFORM_SKIA_SK_IMAGE_INFO_H_
#define PLATFORM_SKIA_SK_IMAGE_INFO_H_

#include <cstddef>

// Pixel formats of bitmaps. The native 32-bit format is blue, green, red,
// alpha in memory, as on little-endian Windows.
enum SkColorType {
  kUnknown_SkColorType,
  kBGRA_8888_SkColorType,
  kN32_SkColorType = kBGRA_8888_SkColorType,
};

enum SkAlphaType {
  kUnknown_SkAlphaType,
  kOpaque_SkAlphaType,
  kPremul_SkAlphaType,
  kUnpremul_SkAlphaType,
};

// Dimensions and format of a pixel buffer. A value type.
class SkImageInfo {
 public:
  SkImageInfo() = default;

  static SkImageInfo MakeN32(int width, int height, SkAlphaType alpha_type);
  static SkImageInfo MakeN32Premul(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  SkColorType colorType() const { return color_type_; }
  SkAlphaType alphaType() const { return alpha_type_; }
  bool isEmpty() const { return width_ <= 0 || height_ <= 0; }
  int bytesPerPixel() const {
    return color_type_ == kUnknown_SkColorType ? 0 : 4;
  }
  // Width times bytes per pixel; 0 when that does not fit below 2^31.
  size_t minRowBytes() const;
  // (height - 1) * row_bytes + width * bytes per pixel, 0 for a zero
  // height, and SIZE_MAX when that overflows or a dimension is negative.
  size_t computeByteSize(size_t row_bytes) const;
  size_t computeMinByteSize() const { return computeByteSize(minRowBytes()); }
  SkImageInfo makeAlphaType(SkAlphaType alpha_type) const;

 private:
  int width_ = 0;
  int height_ = 0;
  SkColorType color_type_ = kUnknown_SkColorType;
  SkAlphaType alpha_type_ = kUnknown_SkAlphaType;
};

#endif  // PLATFORM_SKIA_SK_IMAGE_INFO_H_
