/*
 * Checks the PNG and JPEG codecs against images made here with libpng and libjpeg, against a small
 * embedded PNG, and against their own output. Decoding should give premultiplied native pixels,
 * and input that cannot be read should give a bitmap that draws nothing. PNG round trips are
 * compared exactly, JPEG colours within a tolerance because the format is lossy. Helpers build the
 * formats that the encoders are not asked for, such as 16-bit, interlaced and four-channel files.
 */
#include <gtest/gtest.h>
// clang-format off
#include <stdio.h>
#include <jpeglib.h>
// clang-format on
#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <string>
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

// A PNG of `width` x `height` written by libpng from `samples` (rows of
// `bit_depth` samples, 16-bit ones big-endian), with a gAMA chunk when
// `gamma` is non-zero.
std::vector<uint8_t> MakePng(int width,
                             int height,
                             int bit_depth,
                             int color_type,
                             bool interlaced,
                             double gamma,
                             const std::vector<uint8_t>& samples) {
  std::vector<uint8_t> out;
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back here with a non-zero result, even from the calls
  // further down. The write struct is then freed and an empty vector tells the caller that it
  // failed.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  // Sends the encoded bytes to `out` instead of a file. The vector travels as libpng's io pointer,
  // and the last argument is null because there is nothing to flush.
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, size_t length) {
        auto* bytes = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
        bytes->insert(bytes->end(), data, data + length);
      },
      nullptr);
  png_set_IHDR(png, info, width, height, bit_depth, color_type,
               interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (gamma > 0) {
    png_set_gAMA(png, info, gamma);
  }
  png_write_info(png, info);
  // Samples must hold whole packed rows without padding, so the length divides evenly. Two 2-bit
  // pixels, for example, make a row of one byte.
  const size_t row_length = samples.size() / height;
  std::vector<png_bytep> rows;
  for (int y = 0; y < height; ++y) {
    // libpng's row type is not const, hence the cast.
    rows.push_back(const_cast<png_bytep>(samples.data() + y * row_length));
  }
  // An interlaced image needs several passes over the rows; writing the whole image at once leaves
  // those passes to libpng.
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

TEST(PNGCodecTest, DecodesEachSampleFormatAsTheFileAsks) {
  // 16-bit samples keep their top byte, and gamma is applied only when the
  // file carries a gAMA chunk: a 16-bit file without one once came out too
  // bright (grey 204 as 230, 233 as 245).
  struct Case {
    const char* name;
    int bit_depth;
    int color_type;
    bool interlaced;
    // Zero leaves the chunk out. A value of 1 / 2.2 leaves the samples as they are, while 1.0
    // marks them as linear and brightens them: 0x80 becomes 255 * (128 / 255) ^ (1 / 2.2), about
    // 186 or 0xBA.
    double gamma;
    std::vector<uint8_t> samples;  // One row of two pixels.
    uint32_t first;                // Decoded, premultiplied ARGB.
    uint32_t second;
  };
  // The low bytes in 0xE940, 0xE9FF and 0xE901 differ, yet each gives 0xE9, since samples are cut
  // and not rounded. At half alpha, red 255 is premultiplied to 255 * 128 / 255 = 0x80. The 2-bit
  // byte 0xB0 holds binary 10 and 11 from the top down; times 85 they become 170 (0xAA) and 255.
  const Case cases[] = {
      {"16-bit RGBA, no gAMA",
       16,
       PNG_COLOR_TYPE_RGB_ALPHA,
       false,
       0,
       {0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xFF, 0xFF,  //
        0xE9, 0x40, 0xE9, 0xFF, 0xE9, 0x01, 0xFF, 0xFF},
       0xFFCCCCCC,
       0xFFE9E9E9},
      {"16-bit RGBA, half alpha",
       16,
       PNG_COLOR_TYPE_RGB_ALPHA,
       false,
       0,
       {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x80, 0x00,  //
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
       0x80800000,
       0x00000000},
      {"16-bit grey",
       16,
       PNG_COLOR_TYPE_GRAY,
       false,
       0,
       {0xCC, 0x00, 0x33, 0xFF},
       0xFFCCCCCC,
       0xFF333333},
      {"16-bit RGB, sRGB-like gAMA",
       16,
       PNG_COLOR_TYPE_RGB,
       false,
       1 / 2.2,
       {0xCC, 0xCC, 0x80, 0x80, 0x10, 0x10,  //
        0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00},
       0xFFCC8010,
       0xFF00FF00},
      {"8-bit RGB, linear gAMA",
       8,
       PNG_COLOR_TYPE_RGB,
       false,
       1.0,
       {0x00, 0xFF, 0x80, 0x40, 0x40, 0x40},
       0xFF00FFBA,
       0xFF888888},
      {"8-bit grey-alpha, interlaced",
       8,
       PNG_COLOR_TYPE_GRAY_ALPHA,
       true,
       0,
       {0xFF, 0x80, 0x20, 0xFF},
       0x80808080,
       0xFF202020},
      {"2-bit grey",
       2,
       PNG_COLOR_TYPE_GRAY,
       false,
       0,
       {0xB0},
       0xFFAAAAAA,
       0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> png = MakePng(2, 1, c.bit_depth, c.color_type,
                                             c.interlaced, c.gamma, c.samples);
    ASSERT_FALSE(png.empty());
    SkBitmap bitmap = PNGCodec::Decode(png);
    ASSERT_EQ(bitmap.width(), 2);
    ASSERT_EQ(bitmap.height(), 1);
    EXPECT_EQ(bitmap.getColor32(0, 0), c.first)
        << std::hex << bitmap.getColor32(0, 0);
    EXPECT_EQ(bitmap.getColor32(1, 0), c.second)
        << std::hex << bitmap.getColor32(1, 0);
  }
}

TEST(PNGCodecTest, TheDirectReaderAndLibpngGiveTheSamePixels) {
  // Plain 8-bit RGB(A) files are read without libpng; an sRGB-like gAMA
  // chunk (which changes nothing) sends the same pixels through libpng.
  uint32_t seed = 1;
  // A small generator with a fixed seed, so each run sees the same noise. It takes bits 16 to 23
  // because the low bits of such a generator repeat after few steps.
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<uint8_t>(seed >> 16);
  };
  for (int color_type : {PNG_COLOR_TYPE_RGB, PNG_COLOR_TYPE_RGB_ALPHA}) {
    const int channels = color_type == PNG_COLOR_TYPE_RGB ? 3 : 4;
    // Covers a single pixel, an odd width, a wide image and one much taller than wide.
    for (auto [width, height] : {std::pair{1, 1}, std::pair{7, 3},
                                 std::pair{64, 17}, std::pair{3, 40}}) {
      SCOPED_TRACE(testing::Message()
                   << channels << " " << width << "x" << height);
      // Smooth rows with some noise, so that libpng picks varied filters.
      std::vector<uint8_t> samples;
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width * channels; ++x) {
          // The noise adds 0 to 31, and the cast wraps the sum at 256. In RGBA images the alpha
          // bytes come from the same formula, so premultiplication is compared over many alpha
          // values.
          samples.push_back(
              static_cast<uint8_t>(x * 3 + y * 5 + (next() & 0x1F)));
        }
      }
      SkBitmap direct = PNGCodec::Decode(
          MakePng(width, height, 8, color_type, false, 0, samples));
      SkBitmap through_libpng = PNGCodec::Decode(
          MakePng(width, height, 8, color_type, false, 1 / 2.2, samples));
      ASSERT_EQ(direct.width(), width);
      ASSERT_EQ(through_libpng.width(), width);
      ASSERT_EQ(direct.height(), height);
      // RGBA images cannot be opaque here: the first pixel's alpha is 3 * 3 plus at most 31, so no
      // more than 40.
      EXPECT_EQ(direct.isOpaque(), channels == 3);
      EXPECT_EQ(through_libpng.isOpaque(), channels == 3);
      int differing = 0;
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          // Mismatches are counted and checked once, which keeps a broken decoder from printing a
          // failure for each pixel.
          differing +=
              direct.getColor32(x, y) != through_libpng.getColor32(x, y);
        }
      }
      EXPECT_EQ(differing, 0);
      const uint8_t* first = samples.data();
      const uint32_t alpha = channels == 4 ? first[3] : 255;
      // Comparing the two readers would miss a mistake they share, so the first pixel is also
      // worked out from the raw samples. Adding 127 rounds the division to nearest: red 10 at
      // alpha 20 gives (200 + 127) / 255 = 1. The check below allows 1 for a different rounding;
      // alpha must match exactly.
      const uint32_t expected_red = (first[0] * alpha + 127) / 255;
      EXPECT_NEAR(static_cast<int>((direct.getColor32(0, 0) >> 16) & 0xFF),
                  static_cast<int>(expected_red), 1);
      EXPECT_EQ(direct.getColor32(0, 0) >> 24, alpha);
    }
  }
}

TEST(PNGCodecTest, OpaqueBitmapsAreWrittenWithoutAlphaAndReadBackTheSame) {
  SkBitmap bitmap;
  ASSERT_TRUE(bitmap.tryAllocN32Pixels(37, 19));
  // The factors keep red and green within a byte, 36 * 7 = 252 and 18 * 13 = 234, so neither
  // spills into the next channel. The product x * y reaches 648 and needs the mask.
  for (int y = 0; y < 19; ++y) {
    for (int x = 0; x < 37; ++x) {
      *bitmap.getAddr32(x, y) =
          0xFF000000u | (x * 7) << 16 | (y * 13) << 8 | ((x * y) & 0xFF);
    }
  }
  // The opaque round must come first, because the second one changes the shared bitmap for good.
  for (bool translucent : {false, true}) {
    SCOPED_TRACE(translucent);
    // One translucent pixel, the very last, is enough to need an alpha channel. Its channels stay
    // below its alpha of 0x40, as premultiplied pixels require. They also survive the trip: 0x10
    // is stored as about 64, and 64 * 64 / 255 rounds back to 16.
    if (translucent) {
      *bitmap.getAddr32(36, 18) = 0x40102030;
    }
    std::vector<uint8_t> png;
    ASSERT_TRUE(PNGCodec::EncodeBGRASkBitmap(bitmap, false, &png));
    ASSERT_GT(png.size(), 26u);
    // The offset is 8 bytes of signature, 8 of chunk length and type, 8 of width and height, and 1
    // of bit depth, which makes 25. Type 2 is RGB and 6 is RGB with alpha.
    EXPECT_EQ(png[25], translucent ? 6 : 2);  // The IHDR colour type.
    SkBitmap again = PNGCodec::Decode(png);
    ASSERT_EQ(again.width(), 37);
    ASSERT_EQ(again.height(), 19);
    int differing = 0;
    for (int y = 0; y < 19; ++y) {
      for (int x = 0; x < 37; ++x) {
        differing += again.getColor32(x, y) != bitmap.getColor32(x, y);
      }
    }
    EXPECT_EQ(differing, 0);
  }
}

TEST(PNGCodecTest, DecodesToPremultipliedNativePixels) {
  SkBitmap bitmap = PNGCodec::Decode(kPng);
  ASSERT_EQ(bitmap.width(), 2);
  ASSERT_EQ(bitmap.height(), 2);
  EXPECT_EQ(bitmap.alphaType(), kPremul_SkAlphaType);
  EXPECT_EQ(bitmap.getColor32(0, 0), 0xFFFF0000u);
  EXPECT_EQ(bitmap.getColor32(1, 0), 0xFF00FF00u);
  EXPECT_EQ(bitmap.getColor32(0, 1), 0xFF0000FFu);
  // White at alpha 0x80 is premultiplied: 255 * 128 / 255 = 0x80 in each channel.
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
  // Passing true discards transparency, so the half-transparent pixel reads back with full alpha.
  ASSERT_TRUE(PNGCodec::EncodeBGRASkBitmap(bitmap, true, &png));
  EXPECT_EQ(PNGCodec::Decode(png).getColor32(1, 1) >> 24, 0xFFu);
}

TEST(PNGCodecTest, RefusesTruncatedCorruptAndEmptyInput) {
  std::vector<uint8_t> corrupt(std::begin(kPng), std::end(kPng));
  // The signature and header chunk take 33 bytes, and the length and type of the data chunk 8
  // more, so pixel data starts at 41. Cutting at 40, as below, leaves none of it.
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
  // A bitmap without pixels has nothing to encode, and the encoder says so by returning false.
  EXPECT_FALSE(PNGCodec::EncodeBGRASkBitmap(SkBitmap(), false, &out));
}

TEST(JPEGCodecTest, RoundTripIsOpaqueAndNearTheColour) {
  SkBitmap bitmap;
  // The last argument marks the bitmap as opaque; the loop fills it with pixels of full alpha to
  // match.
  ASSERT_TRUE(bitmap.tryAllocN32Pixels(16, 8, true));
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 16; ++x) {
      *bitmap.getAddr32(x, y) = 0xFF3060C0;
    }
  }
  std::vector<uint8_t> jpeg;
  ASSERT_TRUE(JPEGCodec::Encode(bitmap, 90, &jpeg));
  ASSERT_GE(jpeg.size(), 2u);
  // 0xFF 0xD8 is the marker that opens a JPEG stream.
  EXPECT_EQ(jpeg[0], 0xFF);
  EXPECT_EQ(jpeg[1], 0xD8);
  SkBitmap decoded = JPEGCodec::Decode(jpeg);
  ASSERT_EQ(decoded.width(), 16);
  ASSERT_EQ(decoded.height(), 8);
  EXPECT_TRUE(decoded.isOpaque());
  const uint32_t c = decoded.getColor32(7, 4);
  // JPEG changes values slightly through its colour conversion and quantisation, so each channel
  // may be off by 4.
  EXPECT_NEAR(static_cast<int>((c >> 16) & 0xFF), 0x30, 4);
  EXPECT_NEAR(static_cast<int>((c >> 8) & 0xFF), 0x60, 4);
  EXPECT_NEAR(static_cast<int>(c & 0xFF), 0xC0, 4);

  jpeg.resize(jpeg.size() / 3);
  // A truncated stream either fails or gives a full-size bitmap: never a
  // crash, never a wrong size.
  SkBitmap truncated = JPEGCodec::Decode(jpeg);
  EXPECT_TRUE(truncated.drawsNothing() || truncated.width() == 16);
  // The stream ends before any frame header, so there is no size from which to make a bitmap.
  EXPECT_TRUE(
      JPEGCodec::Decode(std::vector<uint8_t>{0xFF, 0xD8, 0xFF}).drawsNothing());
}

// A 16 x 16 JPEG of one ink colour, written by libjpeg as CMYK or YCCK,
// with or without the Adobe marker that says the amounts are inverted.
std::vector<uint8_t> MakeFourChannelJpeg(J_COLOR_SPACE stored_as,
                                         bool adobe_marker,
                                         const uint8_t ink[4]) {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  // The error handler has to be in place before the compressor is created, since creating it can
  // already report errors.
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long out_size = 0;
  // libjpeg allocates this buffer itself and updates `out` and `out_size`; it stays the caller's
  // to free.
  jpeg_mem_dest(&info, &out, &out_size);
  info.image_width = 16;
  info.image_height = 16;
  info.input_components = 4;
  info.in_color_space = JCS_CMYK;
  // Order matters from here on. The defaults depend on the input colour space set above,
  // jpeg_set_colorspace then replaces the stored format they chose, and it also sets the Adobe
  // marker flag, so the flag has to be overridden last.
  jpeg_set_defaults(&info);
  jpeg_set_colorspace(&info, stored_as);
  info.write_Adobe_marker = adobe_marker ? TRUE : FALSE;
  jpeg_set_quality(&info, 95, TRUE);
  jpeg_start_compress(&info, TRUE);
  // One row is enough: the image is a single ink, so the same row is written 16 times.
  std::vector<uint8_t> row(16 * 4);
  for (int x = 0; x < 16; ++x) {
    std::copy(ink, ink + 4, row.begin() + x * 4);
  }
  // jpeg_write_scanlines advances next_scanline, which ends the loop.
  while (info.next_scanline < info.image_height) {
    JSAMPROW pointer = row.data();
    jpeg_write_scanlines(&info, &pointer, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  // Finishing the compression has flushed the last bytes, so `out_size` is final. The data is
  // copied before libjpeg's malloc buffer is freed.
  std::vector<uint8_t> bytes(out, out + out_size);
  free(out);
  return bytes;
}

TEST(JPEGCodecTest, FourChannelFilesBecomeOpaqueColour) {
  // These once gave an empty image.
  struct Case {
    const char* name;
    J_COLOR_SPACE stored_as;
    bool adobe_marker;
    // Cyan, magenta, yellow and black, in that order, as stored in the file.
    uint8_t ink[4];
    uint32_t expected;  // Opaque RGB.
  };
  // In the half-black case cyan is at full strength, so red is 0; green and blue have no ink of
  // their own and are dimmed by black to 255 * 128 / 255 = 0x80. Without the marker 0 means no
  // ink, so {0, 255, 0, 0} is the same magenta as the inverted {255, 0, 255, 255}.
  const Case cases[] = {
      // Adobe's inverted amounts: 255 is no ink.
      {"CMYK, Adobe", JCS_CMYK, true, {255, 0, 255, 255}, 0xFFFF00FF},
      {"YCCK, Adobe", JCS_YCCK, true, {255, 0, 255, 255}, 0xFFFF00FF},
      {"CMYK, Adobe, half black",
       JCS_CMYK,
       true,
       {0, 255, 255, 128},
       0xFF008080},
      {"CMYK, plain amounts", JCS_CMYK, false, {0, 255, 0, 0}, 0xFFFF00FF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SkBitmap bitmap = JPEGCodec::Decode(
        MakeFourChannelJpeg(c.stored_as, c.adobe_marker, c.ink));
    ASSERT_EQ(bitmap.width(), 16);
    ASSERT_EQ(bitmap.height(), 16);
    EXPECT_TRUE(bitmap.isOpaque());
    const uint32_t pixel = bitmap.getColor32(8, 8);
    EXPECT_EQ(pixel >> 24, 0xFFu);
    // Compares red, green and blue in turn, each with some slack for the lossy coding.
    for (int shift : {16, 8, 0}) {
      EXPECT_NEAR(static_cast<int>((pixel >> shift) & 0xFF),
                  static_cast<int>((c.expected >> shift) & 0xFF), 6)
          << std::hex << pixel;
    }
  }
}

}  // namespace
}  // namespace gfx
