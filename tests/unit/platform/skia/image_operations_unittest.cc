/*
 * Tests bitmap resizing and the pixel storage below it. Sources are filled by writing 32-bit
 * premultiplied pixels directly, resized, and then sampled at chosen points, so the expected
 * values can be worked out by hand. The remaining tests cover byte-size arithmetic at its limits
 * and bitmaps that share or copy part of another's pixels.
 */
#include "platform/skia/image_operations.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/skia/sk_bitmap.h"

namespace skia {
namespace {

// Uses EXPECT because ASSERT returns without a value and so cannot stand in a function that
// returns a bitmap.
SkBitmap FilledBitmap(int width, int height, uint32_t color) {
  SkBitmap bitmap;
  EXPECT_TRUE(bitmap.tryAllocN32Pixels(width, height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      *bitmap.getAddr32(x, y) = color;
    }
  }
  return bitmap;
}

TEST(ImageOperationsTest, EveryMethodKeepsAFlatColourAndMakesTheAskedSize) {
  // The four bytes all differ, so swapped channels would show, and no colour byte exceeds the
  // alpha 0x80, as premultiplied pixels require.
  const SkBitmap source = FilledBitmap(40, 30, 0x80402010);
  for (auto method :
       {ImageOperations::RESIZE_GOOD, ImageOperations::RESIZE_BETTER,
        ImageOperations::RESIZE_BEST}) {
    // From 40x30 the first size shrinks and the second enlarges, both by uneven ratios such as
    // 40/13.
    for (auto [w, h] : {std::pair{13, 7}, std::pair{97, 61}}) {
      SCOPED_TRACE(testing::Message() << method << " " << w << "x" << h);
      SkBitmap result = ImageOperations::Resize(source, method, w, h);
      ASSERT_EQ(result.width(), w);
      ASSERT_EQ(result.height(), h);
      // At the corners the filter reaches beyond the source. Its remaining weights must still add
      // up to one, or a flat colour would change there.
      EXPECT_EQ(result.getColor32(0, 0), 0x80402010u);
      EXPECT_EQ(result.getColor32(w / 2, h / 2), 0x80402010u);
      EXPECT_EQ(result.getColor32(w - 1, h - 1), 0x80402010u);
    }
  }
}

TEST(ImageOperationsTest, ShrinkingAveragesEverySourcePixel) {
  // Alternating black and white columns average to grey, which a
  // nearest-pixel pick would never give.
  SkBitmap source = FilledBitmap(64, 4, 0xFF000000);
  for (int y = 0; y < 4; ++y) {
    for (int x = 1; x < 64; x += 2) {
      *source.getAddr32(x, y) = 0xFFFFFFFF;
    }
  }
  for (auto method :
       {ImageOperations::RESIZE_GOOD, ImageOperations::RESIZE_BEST}) {
    // Going from 64 to 8 columns, each result pixel stands for 8 source columns, 4 black and 4
    // white: (4 * 0 + 4 * 255) / 8 = 127.5. The tolerance leaves room for filters that weigh
    // neighbours unevenly.
    SkBitmap result = ImageOperations::Resize(source, method, 8, 4);
    const uint32_t middle = result.getColor32(4, 2);
    const int blue = middle & 0xFF;
    EXPECT_NEAR(blue, 128, 8) << method;
    EXPECT_EQ(middle >> 24, 0xFFu);
  }
}

TEST(ImageOperationsTest, PremultipliedColourNeverExceedsAlpha) {
  // A sharp edge between opaque white and transparent rings with Lanczos.
  SkBitmap source = FilledBitmap(8, 8, 0);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 4; ++x) {
      *source.getAddr32(x, y) = 0xFFFFFFFF;
    }
  }
  // Enlarging 8 columns to 37 puts many result pixels near the edge, where negative filter weights
  // push values past both ends of the range.
  SkBitmap result =
      ImageOperations::Resize(source, ImageOperations::RESIZE_BEST, 37, 5);
  for (int x = 0; x < 37; ++x) {
    const uint32_t c = result.getColor32(x, 2);
    const uint32_t a = c >> 24;
    // Colour is stored already multiplied by alpha, so a channel above alpha stands for no real
    // colour and would overflow in later blending.
    EXPECT_LE((c >> 16) & 0xFF, a);
    EXPECT_LE(c & 0xFF, a);
  }
}

TEST(ImageOperationsTest, RefusesEmptySourcesAndSizes) {
  EXPECT_TRUE(
      ImageOperations::Resize(SkBitmap(), ImageOperations::RESIZE_BEST, 4, 4)
          .drawsNothing());
  const SkBitmap source = FilledBitmap(4, 4, 0xFFFFFFFF);
  EXPECT_TRUE(
      ImageOperations::Resize(source, ImageOperations::RESIZE_GOOD, 0, 4)
          .drawsNothing());
  EXPECT_TRUE(
      ImageOperations::Resize(source, ImageOperations::RESIZE_GOOD, 4, -1)
          .drawsNothing());
}

TEST(SkImageInfoTest, ByteSizeSaturatesForNegativeAndHugeSizes) {
  // Three by two pixels at 4 bytes each make 24. A negative width gives SIZE_MAX, a size no buffer
  // can satisfy, so callers comparing sizes refuse it. The width of 2^29 below needs exactly 2^31
  // bytes per row, the first value that no longer fits a signed 32-bit integer.
  EXPECT_EQ(SkImageInfo::MakeN32Premul(3, 2).computeMinByteSize(), 24u);
  EXPECT_EQ(SkImageInfo::MakeN32Premul(3, 0).computeMinByteSize(), 0u);
  EXPECT_EQ(SkImageInfo::MakeN32Premul(-2, 2).computeByteSize(8), SIZE_MAX);
  // Row bytes past 2^31 are 0, as the raw-pixel readers expect.
  EXPECT_EQ(SkImageInfo::MakeN32Premul(1 << 29, 1).minRowBytes(), 0u);
}

TEST(SkBitmapTest, SubsetsShareAndReadPixelsCopiesTheOverlap) {
  SkBitmap bitmap = FilledBitmap(4, 4, 0xFF000000);
  *bitmap.getAddr32(2, 1) = 0xFF112233;
  SkBitmap subset;
  // The 5x5 request at (2, 1) is cut to what the 4x4 bitmap has left: 4 - 2 = 2 columns and 4 - 1
  // = 3 rows. The marked pixel thereby becomes the subset's (0, 0).
  ASSERT_TRUE(bitmap.extractSubset(&subset, 2, 1, 5, 5));
  EXPECT_EQ(subset.width(), 2);
  EXPECT_EQ(subset.height(), 3);
  EXPECT_EQ(subset.getColor32(0, 0), 0xFF112233u);
  uint32_t out[2] = {0, 0};
  // The row stride of 8 is two pixels of 4 bytes, just filling out.
  ASSERT_TRUE(
      subset.readPixels(SkImageInfo::MakeN32Premul(2, 1), out, 8, 0, 0));
  EXPECT_EQ(out[0], 0xFF112233u);
  // Column 4 is the first one outside, so nothing overlaps and the call fails instead of giving an
  // empty subset.
  EXPECT_FALSE(bitmap.extractSubset(&subset, 4, 0, 1, 1));
}

}  // namespace
}  // namespace skia
