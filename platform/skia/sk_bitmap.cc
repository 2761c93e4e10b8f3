/*
 * Keeps pixels in reference-counted storage and treats a bitmap as a view on it: a format, a row
 * length and an offset. Setting a format comes first and drops the old pixels; allocation or
 * wrapping then attaches storage, and a failure on the way leaves the bitmap reset. Copies and
 * subsets share the storage, so a write through one shows in the others. Copying in and out clips
 * the rectangle to the bitmap before moving rows.
 */
#include "platform/skia/sk_bitmap.h"

#include <stdlib.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/base/check.h"

namespace {

// Large pixel stores ask for huge pages: a decoder or resampler writing a
// fresh bitmap otherwise spends much of its time taking page faults.
constexpr size_t kHugePage = size_t{2} << 20;
constexpr size_t kHugePageThreshold = 2 * kHugePage;

// Both branches return memory that `free` accepts, which the storage destructor relies on. A 1024
// x 1024 bitmap of 4-byte pixels is 4 MiB and so just reaches the huge-page branch.
uint8_t* AllocateBytes(size_t size) {
#if defined(MADV_HUGEPAGE)
  if (size >= kHugePageThreshold) {
    void* bytes = nullptr;
    if (posix_memalign(&bytes, kHugePage, size) != 0) {
      return nullptr;
    }
    // Only whole huge pages are advised: for 5 MiB the length is cut to 4 MiB. This is a hint, so
    // the memory is usable whatever the call returns.
    madvise(bytes, size & ~(kHugePage - 1), MADV_HUGEPAGE);
    return static_cast<uint8_t*>(bytes);
  }
#endif
  return static_cast<uint8_t*>(malloc(size));
}

}  // namespace

// static
scoped_refptr<SkPixelStorage> SkPixelStorage::TryAllocate(size_t size,
                                                          bool zero) {
  uint8_t* bytes = AllocateBytes(size);
  if (!bytes) {
    return nullptr;
  }
  if (zero) {
    memset(bytes, 0, size);
  }
  return scoped_refptr<SkPixelStorage>(new SkPixelStorage(bytes, size));
}

SkPixelStorage::SkPixelStorage(uint8_t* bytes, size_t size)
    : bytes_(bytes), size_(size) {}

// With a null `release` the destructor falls back to `free`, so `bytes` must then be memory that
// `free` accepts.
scoped_refptr<SkPixelStorage> SkPixelStorage::Wrap(uint8_t* bytes,
                                                   size_t size,
                                                   ReleaseProc release,
                                                   void* context) {
  scoped_refptr<SkPixelStorage> storage(new SkPixelStorage(bytes, size));
  storage->release_ = release;
  storage->release_context_ = context;
  return storage;
}

SkPixelStorage::~SkPixelStorage() {
  if (release_) {
    release_(bytes_, release_context_);
  } else {
    free(bytes_);
  }
}

SkBitmap::SkBitmap() = default;
SkBitmap::SkBitmap(const SkBitmap& other) = default;
SkBitmap& SkBitmap::operator=(const SkBitmap& other) = default;
SkBitmap::~SkBitmap() = default;

// Rows are stepped in bytes, since `row_bytes_` may exceed width * 4; for a subset, `getPixels()`
// already includes its offset.
uint32_t* SkBitmap::getAddr32(int x, int y) const {
  CHECK(pixels_);
  CHECK(x >= 0 && y >= 0 && x < width() && y < height());
  auto* row = static_cast<uint8_t*>(getPixels()) + y * row_bytes_;
  return reinterpret_cast<uint32_t*>(row) + x;
}

bool SkBitmap::setInfo(const SkImageInfo& info, size_t row_bytes) {
  reset();
  if (info.width() < 0 || info.height() < 0) {
    return false;
  }
  const size_t min_row = info.minRowBytes();
  if (info.width() > 0 && min_row == 0) {
    return false;
  }
  if (row_bytes == 0) {
    row_bytes = min_row;
  }
  if (row_bytes < min_row) {
    return false;
  }
  info_ = info;
  row_bytes_ = row_bytes;
  return true;
}

bool SkBitmap::tryAllocPixels(const SkImageInfo& info, size_t row_bytes) {
  if (!setInfo(info, row_bytes)) {
    return false;
  }
  return tryAllocPixels();
}

bool SkBitmap::tryAllocPixels() {
  return allocate(/*zero=*/true);
}

bool SkBitmap::allocate(bool zero) {
  const size_t size = computeByteSize();
  if (size == SIZE_MAX || info_.colorType() == kUnknown_SkColorType) {
    reset();
    return false;
  }
  // At least one byte is asked for, because `malloc(0)` may return null and an empty bitmap would
  // then look like a failed allocation.
  pixels_ = SkPixelStorage::TryAllocate(std::max<size_t>(size, 1), zero);
  offset_ = 0;
  if (!pixels_) {
    reset();
    return false;
  }
  return true;
}

// Takes charge of `pixels` whether or not it succeeds: on failure `release` has already run on
// return, so the caller must not release them again.
bool SkBitmap::installPixels(const SkImageInfo& info,
                             void* pixels,
                             size_t row_bytes,
                             SkPixelStorage::ReleaseProc release,
                             void* context) {
  if (!pixels || !setInfo(info, row_bytes)) {
    // A null `pixels` skips `setInfo`, so the old contents must be dropped here.
    reset();
    if (release) {
      release(pixels, context);
    }
    return false;
  }
  pixels_ = SkPixelStorage::Wrap(static_cast<uint8_t*>(pixels),
                                 computeByteSize(), release, context);
  offset_ = 0;
  return true;
}

bool SkBitmap::tryAllocN32Pixels(int width, int height, bool is_opaque) {
  return tryAllocPixels(SkImageInfo::MakeN32(
      width, height, is_opaque ? kOpaque_SkAlphaType : kPremul_SkAlphaType));
}

bool SkBitmap::tryAllocN32PixelsUninitialized(int width,
                                              int height,
                                              bool is_opaque) {
  return setInfo(SkImageInfo::MakeN32(
             width, height,
             is_opaque ? kOpaque_SkAlphaType : kPremul_SkAlphaType)) &&
         allocate(/*zero=*/false);
}

// Relabels this bitmap alone; the pixel values and other bitmaps sharing them stay as they are.
void SkBitmap::setAlphaType(SkAlphaType alpha_type) {
  info_ = info_.makeAlphaType(alpha_type);
}

void SkBitmap::reset() {
  info_ = SkImageInfo();
  row_bytes_ = 0;
  offset_ = 0;
  pixels_ = nullptr;
}

namespace {

// Copies the overlap of a `width` x `height` block; rows are 4 bytes a
// pixel in both.
void CopyRows(const uint8_t* src,
              size_t src_row_bytes,
              uint8_t* dst,
              size_t dst_row_bytes,
              int width,
              int height) {
  for (int y = 0; y < height; ++y) {
    memcpy(dst + y * dst_row_bytes, src + y * src_row_bytes,
           static_cast<size_t>(width) * 4);
  }
}

}  // namespace

// Parts of the rectangle outside the bitmap leave `dst` untouched. Reading 5 pixels at x = -2 from
// a 10-wide bitmap gives left 0 and right 3, so three pixels are copied, starting 8 bytes into
// each row.
bool SkBitmap::readPixels(const SkImageInfo& dst_info,
                          void* dst,
                          size_t dst_row_bytes,
                          int x,
                          int y) const {
  if (drawsNothing() || !dst || dst_info.colorType() != colorType() ||
      dst_info.isEmpty() || dst_row_bytes < dst_info.minRowBytes()) {
    return false;
  }
  const int left = std::max(x, 0);
  const int top = std::max(y, 0);
  // Summed in 64 bits, as x plus a width can overflow an `int`.
  const int right = std::min<int64_t>(width(), int64_t{x} + dst_info.width());
  const int bottom =
      std::min<int64_t>(height(), int64_t{y} + dst_info.height());
  if (left >= right || top >= bottom) {
    return false;
  }
  auto* out =
      static_cast<uint8_t*>(dst) + (top - y) * dst_row_bytes + (left - x) * 4;
  CopyRows(reinterpret_cast<const uint8_t*>(getAddr32(left, top)), row_bytes_,
           out, dst_row_bytes, right - left, bottom - top);
  return true;
}

// Mirrors `readPixels`: clipping on the left or top skips into `src`, not into the bitmap.
bool SkBitmap::writePixels(const SkPixmap& src, int x, int y) {
  if (drawsNothing() || !src.addr() || src.info().colorType() != colorType() ||
      src.info().isEmpty()) {
    return false;
  }
  const int left = std::max(x, 0);
  const int top = std::max(y, 0);
  const int right = std::min<int64_t>(width(), int64_t{x} + src.width());
  const int bottom = std::min<int64_t>(height(), int64_t{y} + src.height());
  if (left >= right || top >= bottom) {
    return false;
  }
  const auto* in = static_cast<const uint8_t*>(src.addr()) +
                   (top - y) * src.rowBytes() + (left - x) * 4;
  CopyRows(in, src.rowBytes(), reinterpret_cast<uint8_t*>(getAddr32(left, top)),
           row_bytes_, right - left, bottom - top);
  return true;
}

bool SkBitmap::extractSubset(SkBitmap* dst,
                             int left,
                             int top,
                             int width,
                             int height) const {
  if (drawsNothing() || width <= 0 || height <= 0) {
    return false;
  }
  const int l = std::max(left, 0);
  const int t = std::max(top, 0);
  const int r = std::min<int64_t>(this->width(), int64_t{left} + width);
  const int b = std::min<int64_t>(this->height(), int64_t{top} + height);
  if (l >= r || t >= b) {
    return false;
  }
  // Built apart from `dst`, so that `dst` may be this very bitmap.
  SkBitmap subset;
  subset.info_ = SkImageInfo::MakeN32(r - l, b - t, alphaType());
  subset.row_bytes_ = row_bytes_;
  subset.pixels_ = pixels_;
  // The parent's row length stays, as the rows are still that far apart. From offset 0 with
  // 40-byte rows, a subset at (2, 3) starts at 3 * 40 + 2 * 4 = 128.
  subset.offset_ = offset_ + t * row_bytes_ + l * 4;
  *dst = subset;
  return true;
}
