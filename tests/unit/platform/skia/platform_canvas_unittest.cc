/*
 * Tests drawing surfaces laid over memory that the caller supplies: a canvas over a shared memory
 * section, and bitmaps over a plain pixel array. Both refuse memory that is too small for the size
 * asked. For installed pixels a counting callback shows when ownership ends.
 */
#include "platform/skia/platform_canvas.h"

#include <gtest/gtest.h>

#include "platform/base/memory/unsafe_shared_memory_region.h"
#include "platform/skia/sk_bitmap.h"

namespace {

TEST(PlatformCanvasTest, ASectionTooSmallFailsByThePolicy) {
  // A 2x2 canvas needs 2 * 2 * 4 = 16 bytes, so 15 is one short.
  base::UnsafeSharedMemoryRegion region =
      base::UnsafeSharedMemoryRegion::Create(15);
  EXPECT_EQ(nullptr, skia::CreatePlatformCanvasWithSharedSection(
                         2, 2, false, region.GetPlatformHandle(),
                         skia::RETURN_NULL_ON_FAILURE));
  EXPECT_EQ(nullptr, skia::CreatePlatformCanvasWithSharedSection(
                         2, 2, false, -1, skia::RETURN_NULL_ON_FAILURE));
  EXPECT_DEATH(
      skia::CreatePlatformCanvasWithSharedSection(
          2, 2, false, region.GetPlatformHandle(), skia::CRASH_ON_FAILURE),
      "shared memory");
}

void CountRelease(void* /*pixels*/, void* context) {
  ++*static_cast<int*>(context);
}

// Installed pixels are released once, when the last bitmap sharing them
// goes, or at once when they cannot be installed.
TEST(PlatformCanvasTest, InstalledPixelsAreReleasedByTheLastBitmap) {
  uint32_t pixels[4] = {};
  int released = 0;
  {
    SkBitmap first;
    ASSERT_TRUE(first.installPixels(SkImageInfo::MakeN32Premul(2, 2), pixels, 8,
                                    &CountRelease, &released));
    SkBitmap copy = first;
    // The copy still holds the pixels, so the callback must wait.
    first.reset();
    EXPECT_EQ(0, released);
    *copy.getAddr32(1, 1) = 7;
    // With two pixels per row, (1, 1) is index 1 * 2 + 1 = 3; the write reaches the caller's array
    // itself.
    EXPECT_EQ(7u, pixels[3]);
  }
  EXPECT_EQ(1, released);
  SkBitmap refused;
  // A row needs 8 bytes and 4 are offered. The callback runs even on this failure, so a caller
  // must not release the pixels again.
  EXPECT_FALSE(refused.installPixels(SkImageInfo::MakeN32Premul(2, 2), pixels,
                                     4, &CountRelease, &released));
  EXPECT_EQ(2, released);
}

}  // namespace
