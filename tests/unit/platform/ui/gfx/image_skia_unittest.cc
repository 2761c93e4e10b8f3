/*
 * Checks which representation an image offers for a requested scale, and how resizing and cropping
 * treat each representation. Only dimensions are compared, so the bitmaps are never painted.
 * Target sizes and crop rectangles are in unscaled units and are multiplied by the scale of each
 * representation, which is why bitmaps are paired with others of twice their size.
 */
#include "platform/ui/gfx/image_skia.h"

#include <gtest/gtest.h>

#include "platform/ui/gfx/image.h"
#include "platform/ui/gfx/image_skia_operations.h"

namespace gfx {
namespace {

SkBitmap Bitmap(int width, int height) {
  SkBitmap bitmap;
  EXPECT_TRUE(bitmap.tryAllocN32Pixels(width, height));
  return bitmap;
}

TEST(ImageSkiaTest, PicksTheNearestScaleAndSharesStorage) {
  ImageSkia image = ImageSkia::CreateFromBitmap(Bitmap(10, 10), 1.0f);
  ImageSkia copy = image;
  // Added through the copy, yet the original reports two representations, because both share one
  // storage.
  copy.AddRepresentation(ImageSkiaRep(Bitmap(20, 20), 2.0f));
  EXPECT_EQ(image.image_reps().size(), 2u);
  EXPECT_EQ(image.GetRepresentation(1.4f).pixel_width(), 10);
  // 1.5 lies midway between 1.0 and 2.0 and goes to the larger; 1.4 is nearer to 1.0, and 3.0
  // falls back to the largest there is.
  EXPECT_EQ(image.GetRepresentation(1.5f).pixel_width(), 20);
  EXPECT_EQ(image.GetRepresentation(3.0f).pixel_width(), 20);
  // An unscaled representation counts as 1.0.
  ImageSkia unscaled = ImageSkia::CreateFromBitmap(Bitmap(7, 3), 0.0f);
  EXPECT_EQ(unscaled.GetRepresentation(1.0f).scale(), 1.0f);
  EXPECT_EQ(unscaled.size(), Size(7, 3));
  EXPECT_TRUE(Image(ImageSkia()).IsEmpty());
  EXPECT_TRUE(ImageSkia().GetRepresentation(1.0f).is_null());
}

TEST(ImageSkiaOperationsTest, ResizeAndCropWorkPerScale) {
  ImageSkia image = ImageSkia::CreateFromBitmap(Bitmap(100, 50), 1.0f);
  image.AddRepresentation(ImageSkiaRep(Bitmap(200, 100), 2.0f));
  ImageSkia resized = ImageSkiaOperations::CreateResizedImage(
      image, skia::ImageOperations::RESIZE_BEST, Size(50, 25));
  EXPECT_EQ(resized.GetRepresentation(1.0f).pixel_width(), 50);
  EXPECT_EQ(resized.GetRepresentation(2.0f).pixel_width(), 100);
  EXPECT_EQ(resized.GetRepresentation(2.0f).pixel_height(), 50);

  // The crop is clipped to the 100 by 50 image: from (90, 40) only 10 by 10 of the 20 by 20
  // remains, which is 20 pixels high at scale 2.0.
  ImageSkia cropped =
      ImageSkiaOperations::ExtractSubset(image, Rect(90, 40, 20, 20));
  EXPECT_EQ(cropped.GetRepresentation(1.0f).pixel_width(), 10);
  EXPECT_EQ(cropped.GetRepresentation(2.0f).pixel_height(), 20);
  // x = 200 lies beyond the width of 100, so nothing is left to crop.
  EXPECT_TRUE(
      ImageSkiaOperations::ExtractSubset(image, Rect(200, 0, 5, 5)).isNull());
  EXPECT_TRUE(ImageSkiaOperations::CreateResizedImage(
                  image, skia::ImageOperations::RESIZE_GOOD, Size(0, 0))
                  .isNull());
}

TEST(ImageSkiaOperationsTest, ResizePastTheDecoderLimitGivesNothing) {
  // A 30000-pixel-wide target once held the caller for many seconds.
  ImageSkia image = ImageSkia::CreateFromBitmap(Bitmap(4, 2), 1.0f);
  image.AddRepresentation(ImageSkiaRep(Bitmap(8, 4), 2.0f));
  // Doubling 1 << 30 for the 2.0 representation gives 2^31, one more than an int holds, so the
  // size check must not overflow.
  for (Size target :
       {Size(30000, 15000), Size(16385, 16384), Size(1 << 30, 1 << 30)}) {
    ImageSkia huge = ImageSkiaOperations::CreateResizedImage(
        image, skia::ImageOperations::RESIZE_GOOD, target);
    // A null image and an image without representations both count as nothing.
    EXPECT_TRUE(huge.isNull() || huge.image_reps().empty()) << target.width();
  }
}

}  // namespace
}  // namespace gfx
