#ifndef PLATFORM_SKIA_SK_BITMAP_H_
#define PLATFORM_SKIA_SK_BITMAP_H_

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/base/memory/ref_counted.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/skia/sk_image_info.h"
#include "platform/skia/sk_pixmap.h"

// Heap pixels shared by the bitmaps that copy one another. Thread-safe
// reference count; the bytes themselves are not guarded.
class SkPixelStorage : public base::RefCountedThreadSafe<SkPixelStorage> {
 public:
  // Null when `size` bytes cannot be had. Zero-filled unless `zero` is
  // false, for writers that fill every byte.
  static scoped_refptr<SkPixelStorage> TryAllocate(size_t size,
                                                   bool zero = true);

  // Pixels that stay another's: `release(bytes, context)` runs when the
  // last bitmap lets go of them.
  using ReleaseProc = void (*)(void* bytes, void* context);
  static scoped_refptr<SkPixelStorage> Wrap(uint8_t* bytes,
                                            size_t size,
                                            ReleaseProc release,
                                            void* context);

  uint8_t* data() { return bytes_; }
  size_t size() const { return size_; }

 private:
  friend class base::RefCountedThreadSafe<SkPixelStorage>;
  SkPixelStorage(uint8_t* bytes, size_t size);
  ~SkPixelStorage();

  uint8_t* const bytes_;  // From `malloc` or `posix_memalign`, or wrapped.
  const size_t size_;
  ReleaseProc release_ = nullptr;  // Null: `free` them.
  void* release_context_ = nullptr;
};

// A 32-bit bitmap: an image info, a row length and shared pixels. Copies
// share the pixels, as in the engine. Allocation never aborts: the `try`
// forms report failure and leave the bitmap without pixels.
class SkBitmap {
 public:
  SkBitmap();
  SkBitmap(const SkBitmap& other);
  SkBitmap& operator=(const SkBitmap& other);
  ~SkBitmap();

  const SkImageInfo& info() const { return info_; }
  int width() const { return info_.width(); }
  int height() const { return info_.height(); }
  SkColorType colorType() const { return info_.colorType(); }
  SkAlphaType alphaType() const { return info_.alphaType(); }
  bool isOpaque() const { return info_.alphaType() == kOpaque_SkAlphaType; }
  size_t rowBytes() const { return row_bytes_; }
  int bytesPerPixel() const { return info_.bytesPerPixel(); }
  void* getPixels() const {
    return pixels_ ? pixels_->data() + offset_ : nullptr;
  }
  // No pixels, or a zero width or height.
  bool drawsNothing() const { return isNull() || info_.isEmpty(); }
  bool isNull() const { return !pixels_; }
  bool empty() const { return info_.isEmpty(); }
  size_t computeByteSize() const { return info_.computeByteSize(row_bytes_); }
  SkPixmap pixmap() const { return SkPixmap(info_, getPixels(), row_bytes_); }
  // The pixel at (x, y), which must lie inside the bitmap.
  uint32_t* getAddr32(int x, int y) const;
  uint32_t getColor32(int x, int y) const { return *getAddr32(x, y); }

  // Sets the format only (no pixels): for a bitmap later allocated with
  // `tryAllocPixels()`. False for an unsupported format or row length.
  bool setInfo(const SkImageInfo& info, size_t row_bytes = 0);
  // Zero-filled pixels for `info`; row bytes 0 means the minimum.
  bool tryAllocPixels(const SkImageInfo& info, size_t row_bytes = 0);
  bool tryAllocPixels();
  // Pixels for the format set with `setInfo()`, left as they come: for
  // writers that fill every row.
  bool tryAllocPixelsUninitialized() { return allocate(/*zero=*/false); }
  bool tryAllocN32Pixels(int width, int height, bool is_opaque = false);
  // As `tryAllocN32Pixels()`, but the pixels are left as they come: for
  // decoders that write every row.
  bool tryAllocN32PixelsUninitialized(int width, int height, bool is_opaque);
  void setAlphaType(SkAlphaType alpha_type);
  void reset();
  // Uses `pixels`, which hold `info` with `row_bytes` per row, without
  // copying them; `release(pixels, context)` runs when no bitmap uses them
  // any more (at once when this fails). False for an unsupported format.
  bool installPixels(const SkImageInfo& info,
                     void* pixels,
                     size_t row_bytes,
                     SkPixelStorage::ReleaseProc release,
                     void* context);

  // Copies the rectangle at (x, y) of `dst_info`'s size into `dst`, in the
  // same 32-bit format. False when nothing overlaps or the formats differ.
  bool readPixels(const SkImageInfo& dst_info,
                  void* dst,
                  size_t dst_row_bytes,
                  int x,
                  int y) const;
  // Copies `src` into these pixels at (x, y). False without pixels or
  // without overlap.
  bool writePixels(const SkPixmap& src, int x, int y);
  // A bitmap sharing the pixels inside `left, top, width, height` of this
  // one; false when the rectangle is empty after clipping.
  bool extractSubset(SkBitmap* dst,
                     int left,
                     int top,
                     int width,
                     int height) const;

 private:
  bool allocate(bool zero);

  SkImageInfo info_;
  size_t row_bytes_ = 0;
  size_t offset_ = 0;  // Of the first pixel in `pixels_`, for subsets.
  scoped_refptr<SkPixelStorage> pixels_;
};

#endif  // PLATFORM_SKIA_SK_BITMAP_H_
