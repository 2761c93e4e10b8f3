#include "src/contents/offscreen_frame_updater.h"

#include <cstdint>
#include <limits>
#include <utility>

#include "platform/skia/platform_canvas.h"

namespace vireo {
namespace {

constexpr uint32_t kBitsPerPixel = 32;

// The frame's bytes (32-bit sizes, as the compositor counts them); false
// when a step overflows.
bool FrameByteCount(const gfx::Size& size, uint32_t* bytes) {
  const uint64_t bits = static_cast<uint64_t>(size.width()) * kBitsPerPixel;
  const uint64_t row = (bits + 7) / 8;
  const uint64_t total = row * static_cast<uint64_t>(size.height());
  if (bits > std::numeric_limits<uint32_t>::max() ||
      total > std::numeric_limits<uint32_t>::max()) {
    return false;
  }
  *bytes = static_cast<uint32_t>(total);
  return true;
}

}  // namespace

OffscreenFrameUpdater::OffscreenFrameUpdater() = default;
OffscreenFrameUpdater::~OffscreenFrameUpdater() = default;

void OffscreenFrameUpdater::OnAllocatedSharedMemory(
    const gfx::Size& pixel_size,
    mojo::SharedMemoryRegion region) {
  canvas_.reset();
  if (!region.IsValid() || pixel_size.width() <= 0 ||
      pixel_size.height() <= 0) {
    return;
  }
  uint32_t bytes = 0;
  if (!FrameByteCount(pixel_size, &bytes) || region.GetSize() < bytes) {
    return;
  }
  // The canvas keeps its own mapping; the region's handle closes on return.
  canvas_ = skia::CreatePlatformCanvasWithSharedSection(
      pixel_size.width(), pixel_size.height(), /*is_opaque=*/false,
      region.GetPlatformHandle(), skia::RETURN_NULL_ON_FAILURE);
}

}  // namespace vireo
