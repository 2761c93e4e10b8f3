/*
 * Checks how shared memory handed to the updater becomes a canvas. Each call to
 * OnAllocatedSharedMemory passes a size and a region, and canvas() then shows the outcome: null
 * when the two do not fit together, otherwise a canvas over the region's own bytes. A later call
 * replaces the earlier result in both cases.
 */
#include "src/contents/offscreen_frame_updater.h"

#include <gtest/gtest.h>
#include <string.h>

#include <cstdint>
#include <utility>

#include "platform/skia/sk_pixmap.h"

namespace vireo {
namespace {

// peekPixels exposes the canvas's own memory without copying, so this reads what is there now. The
// cast relies on four bytes per pixel.
uint32_t FirstPixel(const SkCanvas& canvas) {
  SkPixmap pixels;
  EXPECT_TRUE(canvas.peekPixels(&pixels));
  return *static_cast<const uint32_t*>(pixels.addr());
}

// A 4 by 4 frame needs 4 * 4 * 4 = 64 bytes, so 63 is one short. 65536 * 16384 * 4 is 2^32, which
// would wrap to 0 in 32 bits and seem to fit.
TEST(OffscreenFrameUpdaterTest, ABadRegionLeavesNoCanvas) {
  struct Case {
    const char* name;
    int width;
    int height;
    size_t region_size;  // 0: an invalid region.
  } const cases[] = {
      {"invalid", 4, 4, 0},      {"zero-width", 0, 4, 64},
      {"zero-height", 4, 0, 64}, {"overflowing-byte-count", 65536, 16384, 64},
      {"short", 4, 4, 63},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OffscreenFrameUpdater updater;
    // A good 2 by 2 frame of 16 bytes comes first, so the null afterwards proves the old canvas
    // was dropped.
    updater.OnAllocatedSharedMemory({2, 2},
                                    mojo::SharedMemoryRegion::Create(16));
    ASSERT_NE(nullptr, updater.canvas());
    updater.OnAllocatedSharedMemory(
        {c.width, c.height},
        c.region_size ? mojo::SharedMemoryRegion::Create(c.region_size)
                      : mojo::SharedMemoryRegion());
    EXPECT_EQ(nullptr, updater.canvas());
  }
}

// The canvas reads what the compositor writes through its own mapping,
// after the region's handle went; a new region replaces it.
TEST(OffscreenFrameUpdaterTest, TheCanvasShowsTheSharedBytes) {
  OffscreenFrameUpdater updater;
  mojo::SharedMemoryRegion region = mojo::SharedMemoryRegion::Create(3 * 2 * 4);
  // Mapped from a duplicate, because the region itself is moved into the updater below.
  base::WritableSharedMemoryMapping compositor = region.Duplicate().Map();
  ASSERT_TRUE(compositor.IsValid());
  updater.OnAllocatedSharedMemory({3, 2}, std::move(region));
  ASSERT_NE(nullptr, updater.canvas());
  EXPECT_EQ(3, updater.canvas()->width());
  EXPECT_EQ(2, updater.canvas()->height());
  const uint32_t pixel = 0x80402010;
  // Written after the canvas exists, so a canvas holding a copy would miss it.
  memcpy(compositor.memory(), &pixel, sizeof(pixel));
  EXPECT_EQ(pixel, FirstPixel(*updater.canvas()));

  mojo::SharedMemoryRegion next = mojo::SharedMemoryRegion::Create(5 * 5 * 4);
  base::WritableSharedMemoryMapping next_compositor = next.Duplicate().Map();
  const uint32_t other = 0xFF00FF00;
  memcpy(next_compositor.memory(), &other, sizeof(other));
  updater.OnAllocatedSharedMemory({5, 5}, std::move(next));
  ASSERT_NE(nullptr, updater.canvas());
  EXPECT_EQ(5, updater.canvas()->width());
  EXPECT_EQ(other, FirstPixel(*updater.canvas()));
}

}  // namespace
}  // namespace vireo
