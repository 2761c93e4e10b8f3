#include "platform/ui/gfx/codec/image_frames.h"

#include <gtest/gtest.h>
#include <webp/encode.h>
#include <webp/mux.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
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

// One frame of a written animated PNG: its rectangle's pixels (native,
// premultiplied), row by row, and how it is drawn.
struct PngFrame {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  int delay_numerator = 1;
  int delay_denominator = 10;
  uint8_t dispose = 0;
  uint8_t blend = 0;
};

PngFrame PngFill(int width, int height, uint32_t colour) {
  PngFrame frame;
  frame.width = width;
  frame.height = height;
  frame.pixels.assign(static_cast<size_t>(width) * height, colour);
  return frame;
}

void Put32(std::vector<uint8_t>* out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    out->push_back(static_cast<uint8_t>(value >> shift));
  }
}

void PutChunk(std::vector<uint8_t>* out,
              const char* type,
              const std::vector<uint8_t>& data) {
  Put32(out, static_cast<uint32_t>(data.size()));
  const size_t at = out->size();
  out->insert(out->end(), type, type + 4);
  out->insert(out->end(), data.begin(), data.end());
  Put32(out, static_cast<uint32_t>(crc32(0, out->data() + at,
                                         static_cast<uInt>(out->size() - at))));
}

// The image data of `frame`: its rows as 8-bit RGBA, unfiltered,
// compressed.
std::vector<uint8_t> FrameData(const PngFrame& frame) {
  std::vector<uint8_t> rows;
  for (int y = 0; y < frame.height; ++y) {
    rows.push_back(0);
    for (int x = 0; x < frame.width; ++x) {
      const uint32_t pixel = frame.pixels[size_t{1} * y * frame.width + x];
      const uint32_t alpha = pixel >> 24;
      for (int shift : {16, 8, 0}) {
        const uint32_t value = (pixel >> shift) & 255;
        rows.push_back(
            alpha ? static_cast<uint8_t>((value * 255 + alpha / 2) / alpha)
                  : 0);
      }
      rows.push_back(static_cast<uint8_t>(alpha));
    }
  }
  uLongf size = compressBound(static_cast<uLong>(rows.size()));
  std::vector<uint8_t> data(size);
  EXPECT_EQ(compress(data.data(), &size, rows.data(),
                     static_cast<uLong>(rows.size())),
            Z_OK);
  data.resize(size);
  return data;
}

// An animated PNG of `width` x `height` playing `frames` `plays` times;
// the first frame is the still image unless `first_is_still` is false
// (a red still image then comes first, outside the animation).
std::vector<uint8_t> WriteApng(int width,
                               int height,
                               const std::vector<PngFrame>& frames,
                               uint32_t plays,
                               bool first_is_still = true) {
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  Put32(&header, width);
  Put32(&header, height);
  header.insert(header.end(), {8, 6, 0, 0, 0});
  PutChunk(&out, "IHDR", header);
  std::vector<uint8_t> animation;
  Put32(&animation, static_cast<uint32_t>(frames.size()));
  Put32(&animation, plays);
  PutChunk(&out, "acTL", animation);
  uint32_t sequence = 0;
  if (!first_is_still) {
    PutChunk(&out, "IDAT", FrameData(PngFill(width, height, kRed)));
  }
  for (size_t i = 0; i < frames.size(); ++i) {
    const PngFrame& frame = frames[i];
    std::vector<uint8_t> control;
    Put32(&control, sequence++);
    for (int value : {frame.width, frame.height, frame.left, frame.top}) {
      Put32(&control, static_cast<uint32_t>(value));
    }
    control.insert(control.end(),
                   {static_cast<uint8_t>(frame.delay_numerator >> 8),
                    static_cast<uint8_t>(frame.delay_numerator),
                    static_cast<uint8_t>(frame.delay_denominator >> 8),
                    static_cast<uint8_t>(frame.delay_denominator),
                    frame.dispose, frame.blend});
    PutChunk(&out, "fcTL", control);
    const std::vector<uint8_t> data = FrameData(frame);
    if (i == 0 && first_is_still) {
      PutChunk(&out, "IDAT", data);
      continue;
    }
    std::vector<uint8_t> frame_data;
    Put32(&frame_data, sequence++);
    frame_data.insert(frame_data.end(), data.begin(), data.end());
    PutChunk(&out, "fdAT", frame_data);
  }
  PutChunk(&out, "IEND", {});
  return out;
}

TEST(ImageFramesTest, AnimatedPngFramesTheirTimesAndPlays) {
  PngFrame red = PngFill(4, 4, kRed);
  PngFrame green = PngFill(4, 4, kGreen);
  // 30 hundredths (a denominator of 0 counts in them).
  green.delay_numerator = 30;
  green.delay_denominator = 0;
  PngFrame blue = PngFill(4, 4, kBlue);
  blue.delay_numerator = 1;
  blue.delay_denominator = 1000;  // Played as browsers play short delays.
  for (uint32_t plays : {0u, 3u}) {
    for (bool first_is_still : {true, false}) {
      SCOPED_TRACE(testing::Message() << plays << " " << first_is_still);
      const ImageFrames image = DecodeImageFrames(
          WriteApng(4, 4, {green, blue, red}, plays, first_is_still));
      ASSERT_EQ(image.frames.size(), 3u);
      EXPECT_EQ(image.plays, static_cast<int>(plays));
      const uint32_t colours[] = {kGreen, kBlue, kRed};
      const int durations[] = {300, 100, 100};
      for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(image.frames[i].bitmap.getColor32(2, 2), colours[i]);
        EXPECT_EQ(image.frames[i].duration_ms, durations[i]);
      }
    }
  }
}

TEST(ImageFramesTest, AnimatedPngFramesComposeAsTheirOperationsSay) {
  // A red canvas; a green pixel at (1, 1); then two pixels at (2, 2),
  // blue and transparent, after the green one's disposal.
  PngFrame green = PngFill(1, 1, kGreen);
  green.left = green.top = 1;
  PngFrame pair = PngFill(2, 1, kBlue);
  pair.left = pair.top = 2;
  pair.pixels[1] = 0;
  // Half-covering blue over red, premultiplied.
  PngFrame veil = PngFill(1, 1, 0x80000080);
  struct Case {
    const char* name;
    uint8_t dispose;       // The green frame's.
    uint8_t blend;         // The pair's.
    uint32_t at_green;     // (1, 1) in the third frame.
    uint32_t beside_blue;  // (3, 2) in the third frame.
  };
  const Case cases[] = {
      {"none, over", 0, 1, kGreen, kRed},
      {"background, over", 1, 1, 0, kRed},
      {"previous, over", 2, 1, kRed, kRed},
      {"none, source", 0, 0, kGreen, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    green.dispose = c.dispose;
    pair.blend = c.blend;
    const ImageFrames image = DecodeImageFrames(
        WriteApng(4, 4, {PngFill(4, 4, kRed), green, pair}, 0));
    ASSERT_EQ(image.frames.size(), 3u);
    EXPECT_EQ(image.frames[0].bitmap.getColor32(1, 1), kRed);
    EXPECT_EQ(image.frames[1].bitmap.getColor32(1, 1), kGreen);
    EXPECT_EQ(image.frames[1].bitmap.getColor32(0, 0), kRed);
    EXPECT_EQ(image.frames[2].bitmap.getColor32(1, 1), c.at_green);
    EXPECT_EQ(image.frames[2].bitmap.getColor32(2, 2), kBlue);
    EXPECT_EQ(image.frames[2].bitmap.getColor32(3, 2), c.beside_blue);
    EXPECT_NE(image.frames[0].bitmap.getPixels(),
              image.frames[1].bitmap.getPixels());
  }
  veil.blend = 1;
  const ImageFrames veiled =
      DecodeImageFrames(WriteApng(1, 1, {PngFill(1, 1, kRed), veil}, 0));
  ASSERT_EQ(veiled.frames.size(), 2u);
  EXPECT_EQ(veiled.frames[1].bitmap.getColor32(0, 0), 0xFF7F0080u);
  // A first frame disposed to "previous" leaves the empty canvas.
  PngFrame first = PngFill(2, 2, kRed);
  first.dispose = 2;
  PngFrame corner = PngFill(1, 1, kGreen);
  corner.blend = 1;
  const ImageFrames cleared =
      DecodeImageFrames(WriteApng(2, 2, {first, corner}, 0));
  ASSERT_EQ(cleared.frames.size(), 2u);
  EXPECT_EQ(cleared.frames[1].bitmap.getColor32(1, 1), 0u);
  EXPECT_EQ(cleared.frames[1].bitmap.getColor32(0, 0), kGreen);
}

TEST(ImageFramesTest, DamagedAnimatedPngsEndAtTheirLastGoodFrame) {
  const std::vector<PngFrame> three = {
      PngFill(4, 4, kRed), PngFill(4, 4, kGreen), PngFill(4, 4, kBlue)};
  const std::vector<uint8_t> whole = WriteApng(4, 4, three, 0);
  // The offset of the last fdAT chunk's length.
  size_t last_data = 0;
  for (size_t at = 8; at + 12 <= whole.size();) {
    const uint32_t length = (uint32_t{whole[at]} << 24) |
                            (whole[at + 1] << 16) | (whole[at + 2] << 8) |
                            whole[at + 3];
    if (std::memcmp(whole.data() + at + 4, "fdAT", 4) == 0) {
      last_data = at;
    }
    at += 12 + length;
  }
  ASSERT_GT(last_data, 0u);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    size_t frames;
  };
  std::vector<uint8_t> cut(whole.begin(), whole.begin() + last_data + 20);
  std::vector<uint8_t> out_of_order = whole;
  out_of_order[last_data + 11] = 9;  // Its sequence number.
  std::vector<uint8_t> huge_chunk = whole;
  huge_chunk[last_data] = 0x7F;  // Its length, past the file.
  std::vector<uint8_t> broken_data = whole;
  for (size_t i = last_data + 12; i < last_data + 20; ++i) {
    broken_data[i] = 0xA5;
  }
  PngFrame outside = PngFill(4, 4, kGreen);
  outside.left = 1;  // Past the canvas' right side.
  std::vector<uint8_t> no_control = WriteApng(4, 4, three, 0);
  no_control.erase(no_control.begin() + 33, no_control.begin() + 33 + 20);
  const Case cases[] = {
      {"whole", whole, 3},
      {"cut inside the last frame", cut, 2},
      {"a frame out of order", out_of_order, 2},
      {"a chunk longer than the file", huge_chunk, 2},
      {"frame data that does not inflate", broken_data, 2},
      // Too few frames for an animation: the still image shows.
      {"a frame outside the canvas",
       WriteApng(4, 4, {PngFill(4, 4, kRed), outside}, 0), 1},
      {"no animation control", no_control, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ImageFrames image = DecodeImageFrames(c.bytes);
    ASSERT_EQ(image.frames.size(), c.frames);
    EXPECT_EQ(image.frames[0].bitmap.getColor32(0, 0), kRed);
    if (c.frames > 1) {
      EXPECT_EQ(image.frames[1].bitmap.getColor32(0, 0), kGreen);
    }
  }
  // A canvas past the codecs' limit decodes to nothing.
  std::vector<uint8_t> huge = whole;
  huge[16] = huge[20] = 0x7F;
  EXPECT_TRUE(DecodeImageFrames(huge).frames.empty());
}

TEST(ImageFramesTest, AnimatedPngsRepeatOnlyWhatFramesDecodeWith) {
  // Every frame is decoded with the file's shared chunks, so a large one
  // before the image data would be read again for each of many frames.
  const std::vector<PngFrame> frames(300, PngFill(1, 1, kGreen));
  struct Case {
    const char* type;
    size_t bytes;
    bool every_frame;
  };
  const Case cases[] = {
      // Metadata is not repeated: every frame plays.
      {"tEXt", size_t{8} << 20, true},
      // A colour profile is, so its reads over all frames stay inside the
      // codecs' limit and the animation ends early.
      {"iCCP", size_t{4} << 20, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    std::vector<uint8_t> bytes = WriteApng(1, 1, frames, 0);
    std::vector<uint8_t> chunk;
    PutChunk(&chunk, c.type, std::vector<uint8_t>(c.bytes, 'a'));
    // After the header chunk.
    bytes.insert(bytes.begin() + 33, chunk.begin(), chunk.end());
    const ImageFrames image = DecodeImageFrames(bytes);
    EXPECT_GT(image.frames.size(), 1u);
    EXPECT_EQ(image.frames.size() == frames.size(), c.every_frame);
    EXPECT_EQ(image.frames.back().bitmap.getColor32(0, 0), kGreen);
  }
}

}  // namespace
}  // namespace gfx
