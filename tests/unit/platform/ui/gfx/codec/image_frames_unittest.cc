#include "platform/ui/gfx/codec/image_frames.h"

#include <gtest/gtest.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gfx {
namespace {

constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFF0000FF;

// One image of a written GIF: palette indexes (0 red, 1 green, 2 blue,
// 3 white) of its rectangle, row by row.
struct GifImage {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> indexes;
  int delay = 10;  // Hundredths of a second.
  int disposal = 1;
  int transparent = -1;
};

// A GIF of `width` x `height` with `images`, looping `loops` more times
// (none: without the looping extension). Codes stay three bits wide: a
// clear code before every two pixels.
std::vector<uint8_t> WriteGif(int width,
                              int height,
                              const std::vector<GifImage>& images,
                              std::optional<int> loops) {
  std::vector<uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
  auto word = [&](int value) {
    out.push_back(value & 255);
    out.push_back((value >> 8) & 255);
  };
  word(width);
  word(height);
  out.insert(out.end(),
             {0xF1, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255});
  if (loops) {
    const std::string name = "NETSCAPE2.0";
    out.insert(out.end(), {0x21, 0xFF, 11});
    out.insert(out.end(), name.begin(), name.end());
    out.insert(out.end(), {3, 1});
    word(*loops);
    out.push_back(0);
  }
  for (const GifImage& image : images) {
    out.insert(out.end(),
               {0x21, 0xF9, 4,
                static_cast<uint8_t>((image.disposal << 2) |
                                     (image.transparent >= 0 ? 1 : 0))});
    word(image.delay);
    out.push_back(static_cast<uint8_t>(std::max(image.transparent, 0)));
    out.insert(out.end(), {0, 0x2C});
    for (int value : {image.left, image.top, image.width, image.height}) {
      word(value);
    }
    out.push_back(0);
    std::vector<int> codes;
    for (size_t i = 0; i < image.indexes.size(); i += 2) {
      codes.push_back(4);
      codes.push_back(image.indexes[i]);
      if (i + 1 < image.indexes.size()) {
        codes.push_back(image.indexes[i + 1]);
      }
    }
    codes.push_back(5);
    std::vector<uint8_t> data;
    uint32_t bits = 0;
    int count = 0;
    for (int code : codes) {
      bits |= static_cast<uint32_t>(code) << count;
      count += 3;
      while (count >= 8) {
        data.push_back(bits & 255);
        bits >>= 8;
        count -= 8;
      }
    }
    if (count > 0) {
      data.push_back(bits & 255);
    }
    out.push_back(2);
    for (size_t at = 0; at < data.size(); at += 255) {
      const size_t length = std::min<size_t>(255, data.size() - at);
      out.push_back(static_cast<uint8_t>(length));
      out.insert(out.end(), data.begin() + at, data.begin() + at + length);
    }
    out.push_back(0);
  }
  out.push_back(0x3B);
  return out;
}

GifImage Fill(int width, int height, uint8_t index, int delay = 10) {
  GifImage image;
  image.width = width;
  image.height = height;
  image.indexes.assign(static_cast<size_t>(width) * height, index);
  image.delay = delay;
  return image;
}

TEST(ImageFramesTest, GifFramesTheirTimesAndPlays) {
  struct Case {
    const char* name;
    std::vector<GifImage> images;
    std::optional<int> loops;
    std::vector<int> durations;
    int plays;
  };
  const Case cases[] = {
      {"looping without end",
       {Fill(4, 4, 0), Fill(4, 4, 1, 20)},
       0,
       {100, 200},
       0},
      {"no looping extension",
       {Fill(4, 4, 0), Fill(4, 4, 1)},
       std::nullopt,
       {100, 100},
       1},
      {"two more plays", {Fill(4, 4, 0), Fill(4, 4, 1)}, 2, {100, 100}, 3},
      // The shortest delays play as browsers play them.
      {"short delays",
       {Fill(4, 4, 0, 0), Fill(4, 4, 1, 1), Fill(4, 4, 2, 2)},
       0,
       {100, 100, 20},
       0},
      {"one image", {Fill(4, 4, 2)}, 0, {0}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> bytes = WriteGif(4, 4, c.images, c.loops);
    const ImageFrames image = DecodeImageFrames(bytes);
    ASSERT_EQ(image.frames.size(), c.durations.size());
    EXPECT_EQ(image.plays, c.plays);
    for (size_t i = 0; i < image.frames.size(); ++i) {
      const uint32_t colours[] = {kRed, kGreen, kBlue};
      EXPECT_EQ(image.frames[i].bitmap.getColor32(2, 2),
                colours[c.images[i].indexes[0]]);
      if (c.durations.size() > 1) {
        EXPECT_EQ(image.frames[i].duration_ms, c.durations[i]);
      }
    }
  }
}

TEST(ImageFramesTest, GifFramesComposeAsTheirDisposalSays) {
  // A red screen; a green pixel at (1, 1) over it; then a blue one at
  // (2, 2), after the green one's disposal.
  GifImage green = Fill(1, 1, 1);
  green.left = green.top = 1;
  GifImage blue = Fill(2, 1, 2);
  blue.left = blue.top = 2;
  // Its transparent second pixel shows what lies below.
  blue.indexes[1] = 0;
  blue.transparent = 0;
  struct Case {
    int disposal;
    uint32_t at_green;  // (1, 1) in the third frame.
  };
  const Case cases[] = {{1, kGreen}, {2, 0}, {3, kRed}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.disposal);
    green.disposal = c.disposal;
    const ImageFrames image =
        DecodeImageFrames(WriteGif(4, 4, {Fill(4, 4, 0), green, blue}, 0));
    ASSERT_EQ(image.frames.size(), 3u);
    EXPECT_EQ(image.frames[0].bitmap.getColor32(1, 1), kRed);
    EXPECT_EQ(image.frames[1].bitmap.getColor32(1, 1), kGreen);
    EXPECT_EQ(image.frames[1].bitmap.getColor32(0, 0), kRed);
    EXPECT_EQ(image.frames[2].bitmap.getColor32(1, 1), c.at_green);
    EXPECT_EQ(image.frames[2].bitmap.getColor32(2, 2), kBlue);
    EXPECT_EQ(image.frames[2].bitmap.getColor32(3, 2), kRed);
    // Each frame has pixels of its own.
    EXPECT_NE(image.frames[0].bitmap.getPixels(),
              image.frames[1].bitmap.getPixels());
  }
}

TEST(ImageFramesTest, DamagedOrStillImages) {
  std::vector<uint8_t> two = WriteGif(4, 4, {Fill(4, 4, 0), Fill(4, 4, 1)}, 0);
  // Cut inside the second image: the first frame is what the file gives.
  std::vector<uint8_t> cut(two.begin(), two.end() - 6);
  const ImageFrames from_cut = DecodeImageFrames(cut);
  ASSERT_FALSE(from_cut.frames.empty());
  EXPECT_EQ(from_cut.frames[0].bitmap.getColor32(0, 0), kRed);
  // A screen past the codecs' limit, and bytes of no image, decode to
  // nothing.
  std::vector<uint8_t> huge = two;
  huge[6] = huge[7] = huge[8] = huge[9] = 0xFF;
  EXPECT_TRUE(DecodeImageFrames(huge).frames.empty());
  const std::vector<uint8_t> junk = {'G', 'I', 'F', '8', '9', 'a', 1};
  EXPECT_TRUE(DecodeImageFrames(junk).frames.empty());
}

// An animated WebP of two 4 x 4 frames, red for 100 ms then green for
// 300 ms, looping `loops` times.
std::vector<uint8_t> WriteAnimatedWebP(int loops) {
  WebPAnimEncoderOptions options;
  EXPECT_TRUE(WebPAnimEncoderOptionsInit(&options));
  options.anim_params.loop_count = loops;
  WebPAnimEncoder* encoder = WebPAnimEncoderNew(4, 4, &options);
  WebPConfig config;
  EXPECT_TRUE(WebPConfigInit(&config));
  config.lossless = 1;
  int timestamp = 0;
  for (auto [argb, ms] : {std::pair{kRed, 100}, std::pair{kGreen, 300}}) {
    WebPPicture picture;
    EXPECT_TRUE(WebPPictureInit(&picture));
    picture.use_argb = 1;
    picture.width = picture.height = 4;
    EXPECT_TRUE(WebPPictureAlloc(&picture));
    for (int i = 0; i < 16; ++i) {
      picture.argb[i] = argb;
    }
    EXPECT_TRUE(WebPAnimEncoderAdd(encoder, &picture, timestamp, &config));
    WebPPictureFree(&picture);
    timestamp += ms;
  }
  WebPAnimEncoderAdd(encoder, nullptr, timestamp, nullptr);
  WebPData data;
  WebPDataInit(&data);
  EXPECT_TRUE(WebPAnimEncoderAssemble(encoder, &data));
  std::vector<uint8_t> out(data.bytes, data.bytes + data.size);
  WebPDataClear(&data);
  WebPAnimEncoderDelete(encoder);
  return out;
}

TEST(ImageFramesTest, AnimatedWebPFrames) {
  for (int loops : {0, 2}) {
    SCOPED_TRACE(loops);
    const ImageFrames image = DecodeImageFrames(WriteAnimatedWebP(loops));
    ASSERT_EQ(image.frames.size(), 2u);
    EXPECT_EQ(image.plays, loops);
    EXPECT_EQ(image.frames[0].bitmap.getColor32(1, 1), kRed);
    EXPECT_EQ(image.frames[1].bitmap.getColor32(1, 1), kGreen);
    EXPECT_EQ(image.frames[0].duration_ms, 100);
    EXPECT_EQ(image.frames[1].duration_ms, 300);
  }
}

}  // namespace
}  // namespace gfx
