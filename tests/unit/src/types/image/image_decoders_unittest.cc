/*
 * Checks how bytes become an image representation, either as raw pixels of a given size or as an
 * encoded PNG, and then runs the native image app for the same feature as scripts see it.
 */
#include "src/types/image/image_decoders.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/ui/gfx/codec/png_codec.h"
#include "tests/support/child_process.h"

namespace vireo {
namespace {

// A pixel takes four bytes, so 2x2 needs 16: 15 are refused, while 20 pass with the surplus
// ignored. In the last case 0x7fffffff * 0x7fffffff * 4 wraps to 4 in 32 bits, exactly the bytes
// given, so a wrapped size check would accept it.
TEST(ImageDecodersTest, RawPixelsNeedTheWholeSize) {
  struct Case {
    size_t bytes;
    int32_t width;
    int32_t height;
    bool added;
  } cases[] = {
      {16, 2, 2, true},
      {15, 2, 2, false},
      {20, 2, 2, true},
      {16, 0, 2, false},
      {16, -2, 2, false},
      {16, 2, -2, false},
      {4, 0x7fffffff, 0x7fffffff, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.bytes << " " << c.width << "x" << c.height);
    std::vector<uint8_t> bytes(c.bytes, 0x40);
    gfx::ImageSkia image;
    EXPECT_EQ(DecodeBytesIntoImage(&image, bytes, c.width, c.height, 1.0),
              c.added);
    // A refused call must leave the image without any representation.
    EXPECT_EQ(image.isNull(), !c.added);
  }
}

TEST(ImageDecodersTest, PngWinsOverRawSizes) {
  SkBitmap bitmap;
  ASSERT_TRUE(bitmap.tryAllocN32Pixels(3, 1));
  std::vector<uint8_t> png;
  ASSERT_TRUE(gfx::PNGCodec::EncodeBGRASkBitmap(bitmap, false, &png));
  gfx::ImageSkia image;
  // The 1x1 passed here contradicts the 3x1 PNG; the encoded size has to win.
  ASSERT_TRUE(DecodeBytesIntoImage(&image, png, 1, 1, 2.0));
  EXPECT_EQ(image.GetRepresentation(2.0f).pixel_width(), 3);
  EXPECT_EQ(image.GetRepresentation(2.0f).scale(), 2.0f);
}

// The script surface, through the executable.
TEST(NativeImageModuleTest, MainScriptChecksPass) {
  test::ChildResult result =
      test::RunChild({test::VireoExecutable(),
                      test::SourceDir() + "/tests/apps/native_image"});
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.err.find("failed:"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace vireo
