#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/ui/gfx/codec/jpeg_codec.h"
#include "platform/ui/gfx/codec/png_codec.h"

namespace gfx {
namespace {

// 2 x 2 RGBA: red, green / blue, white at alpha 0x80.
constexpr uint8_t kPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00,
    0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00,
    0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x72, 0xb6, 0x0d, 0x24,
    0x00, 0x00, 0x00, 0x13, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63,
    0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x0c, 0x81, 0x34, 0x08, 0x34, 0x00,
    0x00, 0x49, 0x49, 0x09, 0x78, 0x28, 0xa0, 0xdb, 0x77, 0x00, 0x00,
    0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

TEST(PNGCodecTest, DecodesToPremultipliedNativePixels) {
  SkBitmap bitmap = PNGCodec::Decode(kPng);
  ASSERT_EQ(bitmap.width(), 2);
  ASSERT_EQ(bitmap.height(), 2);
  EXPECT_EQ(bitmap.alphaType(), kPremul_SkAlphaType);
  EXPECT_EQ(bitmap.getColor32(0, 0), 0xFFFF0000u);
  EXPECT_EQ(bitmap.getColor32(1, 0), 0xFF00FF00u);
  EXPECT_EQ(bitmap.getColor32(0, 1), 0xFF0000FFu);
  EXPECT_EQ(bitmap.getColor32(1, 1), 0x80808080u);
}

TEST(PNGCodecTest, EncodeDecodeRoundTripKeepsPixels) {
  SkBitmap bitmap = PNGCodec::Decode(kPng);
  std::vector<uint8_t> png;
  ASSERT_TRUE(PNGCodec::EncodeBGRASkBitmap(bitmap, false, &png));
  SkBitmap again = PNGCodec::Decode(png);
  ASSERT_EQ(again.width(), 2);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 2; ++x) {
      EXPECT_EQ(again.getColor32(x, y), bitmap.getColor32(x, y));
    }
  }
  ASSERT_TRUE(PNGCodec::EncodeBGRASkBitmap(bitmap, true, &png));
  EXPECT_EQ(PNGCodec::Decode(png).getColor32(1, 1) >> 24, 0xFFu);
}

TEST(PNGCodecTest, RefusesTruncatedCorruptAndEmptyInput) {
  std::vector<uint8_t> corrupt(std::begin(kPng), std::end(kPng));
  corrupt[45] ^= 0xFF;  // Inside the compressed data.
  const std::vector<std::vector<uint8_t>> inputs = {
      {},
      std::vector<uint8_t>(std::begin(kPng), std::begin(kPng) + 40),
      corrupt,
      {1, 2, 3, 4},
  };
  for (const auto& input : inputs) {
    EXPECT_TRUE(PNGCodec::Decode(input).drawsNothing()) << input.size();
  }
  std::vector<uint8_t> out;
  EXPECT_FALSE(PNGCodec::EncodeBGRASkBitmap(SkBitmap(), false, &out));
}

TEST(JPEGCodecTest, RoundTripIsOpaqueAndNearTheColour) {
  SkBitmap bitmap;
  ASSERT_TRUE(bitmap.tryAllocN32Pixels(16, 8, true));
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 16; ++x) {
      *bitmap.getAddr32(x, y) = 0xFF3060C0;
    }
  }
  std::vector<uint8_t> jpeg;
  ASSERT_TRUE(JPEGCodec::Encode(bitmap, 90, &jpeg));
  ASSERT_GE(jpeg.size(), 2u);
  EXPECT_EQ(jpeg[0], 0xFF);
  EXPECT_EQ(jpeg[1], 0xD8);
  SkBitmap decoded = JPEGCodec::Decode(jpeg);
  ASSERT_EQ(decoded.width(), 16);
  ASSERT_EQ(decoded.height(), 8);
  EXPECT_TRUE(decoded.isOpaque());
  const uint32_t c = decoded.getColor32(7, 4);
  EXPECT_NEAR(static_cast<int>((c >> 16) & 0xFF), 0x30, 4);
  EXPECT_NEAR(static_cast<int>((c >> 8) & 0xFF), 0x60, 4);
  EXPECT_NEAR(static_cast<int>(c & 0xFF), 0xC0, 4);

  jpeg.resize(jpeg.size() / 3);
  // A truncated stream either fails or gives a full-size bitmap: never a
  // crash, never a wrong size.
  SkBitmap truncated = JPEGCodec::Decode(jpeg);
  EXPECT_TRUE(truncated.drawsNothing() || truncated.width() == 16);
  EXPECT_TRUE(
      JPEGCodec::Decode(std::vector<uint8_t>{0xFF, 0xD8, 0xFF}).drawsNothing());
}

}  // namespace
}  // namespace gfx
