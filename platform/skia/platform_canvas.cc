/*
 * Builds a canvas straight over a shared section: the size is worked out and checked against the
 * section, the memory is mapped, and the bitmap that wraps it carries the unmapping callback.
 */
#include "platform/skia/platform_canvas.h"

#include <sys/mman.h>
#include <sys/stat.h>

#include <cstdint>

#include "platform/base/check.h"

namespace skia {
namespace {

struct Mapping {
  size_t size;
};

// `munmap` needs the length, which is why it travels in the heap-made context.
void Unmap(void* pixels, void* context) {
  auto* mapping = static_cast<Mapping*>(context);
  munmap(pixels, mapping->size);
  delete mapping;
}

std::unique_ptr<SkCanvas> Fail(OnFailureType failure_type) {
  CHECK(failure_type == RETURN_NULL_ON_FAILURE)
      << "a canvas over shared memory could not be made";
  return nullptr;
}

}  // namespace

std::unique_ptr<SkCanvas> CreatePlatformCanvasWithSharedSection(
    int width,
    int height,
    bool is_opaque,
    int shared_section,
    OnFailureType failure_type) {
  const SkImageInfo info = SkImageInfo::MakeN32(
      width, height, is_opaque ? kOpaque_SkAlphaType : kPremul_SkAlphaType);
  const size_t row_bytes = info.minRowBytes();
  const size_t size = info.computeByteSize(row_bytes);
  struct stat section;
  // Mapping more than the section holds can succeed, but touching pages past its end raises
  // SIGBUS, so the sizes are compared first.
  if (width <= 0 || height <= 0 || size == SIZE_MAX || shared_section < 0 ||
      fstat(shared_section, &section) != 0 ||
      static_cast<uint64_t>(section.st_size) < size) {
    return Fail(failure_type);
  }
  void* pixels = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED,
                      shared_section, 0);
  if (pixels == MAP_FAILED) {
    return Fail(failure_type);
  }
  SkBitmap bitmap;
  if (!bitmap.installPixels(info, pixels, row_bytes, &Unmap,
                            new Mapping{size})) {
    // `installPixels` has already run `Unmap` by now, so unmapping here would do it twice.
    return Fail(failure_type);
  }
  return std::make_unique<SkCanvas>(bitmap);
}

}  // namespace skia
