#ifndef PLATFORM_SKIA_SK_PIXMAP_H_
#define PLATFORM_SKIA_SK_PIXMAP_H_

#include <cstddef>

#include "platform/skia/sk_image_info.h"

// A view of pixels the caller owns: their format, address and row length.
class SkPixmap {
 public:
  SkPixmap() = default;
  SkPixmap(const SkImageInfo& info, const void* addr, size_t row_bytes)
      : info_(info), addr_(addr), row_bytes_(row_bytes) {}

  const SkImageInfo& info() const { return info_; }
  const void* addr() const { return addr_; }
  size_t rowBytes() const { return row_bytes_; }
  int width() const { return info_.width(); }
  int height() const { return info_.height(); }

 private:
  SkImageInfo info_;
  const void* addr_ = nullptr;
  size_t row_bytes_ = 0;
};

#endif  // PLATFORM_SKIA_SK_PIXMAP_H_
