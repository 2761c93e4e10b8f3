#include "platform/ui/gfx/codec/image_frames.h"

#include <gif_lib.h>
#include <webp/demux.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

#include "platform/ui/gfx/codec/codec_input.h"
#include "platform/ui/gfx/codec/image_decoder.h"
#include "platform/ui/gfx/codec/pixel_conversion.h"
#include "platform/ui/gfx/codec/png_codec.h"

namespace gfx {
namespace {

// Browsers play the shortest delays as this, so files written with 0 do
// not spin.
constexpr int kShortestDelayMs = 10;
constexpr int kDelayForShortMs = 100;

int PlayedDuration(int ms) {
  return ms <= kShortestDelayMs ? kDelayForShortMs : ms;
}

// Whether `frames` more frames of `width` x `height` keep the whole
// animation inside the codecs' limit.
bool FitsBudget(int width, int height, size_t frames) {
  if (width <= 0 || height <= 0) {
    return false;
  }
  const size_t frame = static_cast<size_t>(width) * height * 4;
  return frame <= kMaxDecodedBytes && frames <= kMaxDecodedBytes / frame;
}

// A bitmap of its own holding `canvas`'s pixels.
bool CopyOut(const SkBitmap& canvas, SkBitmap* out) {
  if (!out->tryAllocN32PixelsUninitialized(canvas.width(), canvas.height(),
                                           /*is_opaque=*/false)) {
    return false;
  }
  for (int row = 0; row < canvas.height(); ++row) {
    std::memcpy(out->getAddr32(0, row), canvas.getAddr32(0, row),
                size_t{4} * canvas.width());
  }
  return true;
}

// Reads one image's indexes, rows in display order.
bool ReadGifPixels(GifFileType* file,
                   const GifImageDesc& desc,
                   std::vector<GifPixelType>* pixels) {
  pixels->assign(static_cast<size_t>(desc.Width) * desc.Height, 0);
  auto line = [&](int row) {
    return DGifGetLine(file, &(*pixels)[size_t{1} * row * desc.Width],
                       desc.Width) != GIF_ERROR;
  };
  if (desc.Interlace) {
    const int starts[] = {0, 4, 2, 1};
    const int steps[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
      for (int row = starts[pass]; row < desc.Height; row += steps[pass]) {
        if (!line(row)) {
          return false;
        }
      }
    }
    return true;
  }
  for (int row = 0; row < desc.Height; ++row) {
    if (!line(row)) {
      return false;
    }
  }
  return true;
}

// Every frame over the logical screen: each frame's pixels drawn over
// what the frames before left, as their disposal says.
ImageFrames DecodeGifFrames(std::span<const uint8_t> input) {
  ImageFrames result;
  GifInput source{input};
  int error = 0;
  GifFileType* file = DGifOpen(&source, &ReadGif, &error);
  if (!file) {
    return result;
  }
  const int width = file->SWidth;
  const int height = file->SHeight;
  SkBitmap canvas;
  bool ok =
      FitsBudget(width, height, 1) && canvas.tryAllocN32Pixels(width, height);
  // The graphic control of the next image.
  GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0,
                               NO_TRANSPARENT_COLOR};
  bool looping = false;
  int loops = 0;
  std::vector<GifPixelType> pixels;
  while (ok) {
    GifRecordType record;
    if (DGifGetRecordType(file, &record) == GIF_ERROR) {
      // A file cut short keeps the frames it has.
      break;
    }
    if (record == TERMINATE_RECORD_TYPE) {
      break;
    }
    if (record == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(file, &code, &block) == GIF_ERROR) {
        break;
      }
      if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
        DGifExtensionToGCB(block[0], block + 1, &control);
      }
      const bool application =
          code == APPLICATION_EXT_FUNC_CODE && block && block[0] == 11 &&
          (std::memcmp(block + 1, "NETSCAPE2.0", 11) == 0 ||
           std::memcmp(block + 1, "ANIMEXTS1.0", 11) == 0);
      bool first_sub_block = true;
      while (block) {
        if (DGifGetExtensionNext(file, &block) == GIF_ERROR) {
          block = nullptr;
        }
        if (application && first_sub_block && block && block[0] >= 3 &&
            block[1] == 1) {
          looping = true;
          loops = block[2] | (block[3] << 8);
        }
        first_sub_block = false;
      }
      continue;
    }
    if (record != IMAGE_DESC_RECORD_TYPE ||
        DGifGetImageDesc(file) == GIF_ERROR) {
      break;
    }
    const GifImageDesc& desc = file->Image;
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : file->SColorMap;
    if (!map || !FitsBudget(desc.Width, desc.Height, 1) ||
        !FitsBudget(width, height, result.frames.size() + 2) ||
        !ReadGifPixels(file, desc, &pixels)) {
      break;
    }
    SkBitmap previous;
    if (control.DisposalMode == DISPOSE_PREVIOUS &&
        !CopyOut(canvas, &previous)) {
      break;
    }
    for (int row = 0; row < desc.Height; ++row) {
      const int y = desc.Top + row;
      if (y < 0 || y >= height) {
        continue;
      }
      for (int col = 0; col < desc.Width; ++col) {
        const int x = desc.Left + col;
        const int index = pixels[size_t{1} * row * desc.Width + col];
        if (x < 0 || x >= width || index == control.TransparentColor ||
            index >= map->ColorCount) {
          continue;
        }
        const GifColorType& color = map->Colors[index];
        *canvas.getAddr32(x, y) =
            0xff000000u | (color.Red << 16) | (color.Green << 8) | color.Blue;
      }
    }
    ImageFrames::Frame frame;
    if (!CopyOut(canvas, &frame.bitmap)) {
      break;
    }
    frame.duration_ms = PlayedDuration(control.DelayTime * 10);
    result.frames.push_back(std::move(frame));
    if (control.DisposalMode == DISPOSE_BACKGROUND) {
      for (int y = std::max(0, desc.Top);
           y < std::min(height, desc.Top + desc.Height); ++y) {
        for (int x = std::max(0, desc.Left);
             x < std::min(width, desc.Left + desc.Width); ++x) {
          *canvas.getAddr32(x, y) = 0;
        }
      }
    } else if (control.DisposalMode == DISPOSE_PREVIOUS) {
      canvas = previous;
    }
    control = {DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
  }
  DGifCloseFile(file, &error);
  // Without the looping extension a GIF plays once; its count is of the
  // plays after the first.
  result.plays = !looping ? 1 : loops == 0 ? 0 : loops + 1;
  return result;
}

ImageFrames DecodeWebPFrames(std::span<const uint8_t> input) {
  ImageFrames result;
  WebPData data{input.data(), input.size()};
  WebPAnimDecoderOptions options;
  if (!WebPAnimDecoderOptionsInit(&options)) {
    return result;
  }
  options.color_mode = MODE_bgrA;
  options.use_threads = 0;
  WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
  if (!decoder) {
    return result;
  }
  WebPAnimInfo info;
  if (WebPAnimDecoderGetInfo(decoder, &info) && info.frame_count > 1 &&
      FitsBudget(static_cast<int>(info.canvas_width),
                 static_cast<int>(info.canvas_height), info.frame_count)) {
    const int width = static_cast<int>(info.canvas_width);
    const int height = static_cast<int>(info.canvas_height);
    int last = 0;
    while (WebPAnimDecoderHasMoreFrames(decoder)) {
      uint8_t* pixels = nullptr;
      int timestamp = 0;
      ImageFrames::Frame frame;
      if (!WebPAnimDecoderGetNext(decoder, &pixels, &timestamp) ||
          !frame.bitmap.tryAllocN32PixelsUninitialized(width, height,
                                                       /*is_opaque=*/false)) {
        break;
      }
      for (int row = 0; row < height; ++row) {
        std::memcpy(frame.bitmap.getAddr32(0, row),
                    pixels + size_t{4} * width * row, size_t{4} * width);
      }
      frame.duration_ms = PlayedDuration(timestamp - last);
      last = timestamp;
      result.frames.push_back(std::move(frame));
    }
    result.plays = static_cast<int>(info.loop_count);
  }
  WebPAnimDecoderDelete(decoder);
  return result;
}

uint32_t BigEndian32(const uint8_t* at) {
  return (uint32_t{at[0]} << 24) | (uint32_t{at[1]} << 16) |
         (uint32_t{at[2]} << 8) | at[3];
}

uint16_t BigEndian16(const uint8_t* at) {
  return static_cast<uint16_t>((at[0] << 8) | at[1]);
}

void AppendBigEndian32(std::vector<uint8_t>* out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    out->push_back(static_cast<uint8_t>(value >> shift));
  }
}

void AppendPngChunk(std::vector<uint8_t>* out,
                    std::string_view type,
                    std::span<const uint8_t> data) {
  AppendBigEndian32(out, static_cast<uint32_t>(data.size()));
  const size_t at = out->size();
  out->insert(out->end(), type.begin(), type.end());
  out->insert(out->end(), data.begin(), data.end());
  const uLong crc = crc32(crc32(0, nullptr, 0), out->data() + at,
                          static_cast<uInt>(out->size() - at));
  AppendBigEndian32(out, static_cast<uint32_t>(crc));
}

// One chunk of a PNG file.
struct PngChunk {
  std::string_view type;
  std::span<const uint8_t> data;
};

// The chunk at `*at`, moving past it; nothing when the bytes hold no whole
// chunk there.
std::optional<PngChunk> NextPngChunk(std::span<const uint8_t> input,
                                     size_t* at) {
  if (input.size() - *at < 12) {
    return std::nullopt;
  }
  const uint32_t length = BigEndian32(input.data() + *at);
  if (length > 0x7FFFFFFFu || input.size() - *at - 12 < length) {
    return std::nullopt;
  }
  PngChunk chunk{std::string_view(
                     reinterpret_cast<const char*>(input.data() + *at + 4), 4),
                 input.subspan(*at + 8, length)};
  *at += 12 + size_t{length};
  return chunk;
}

// Whether a chunk before the image data changes how its pixels decode:
// the palette, its transparency and the colour space.
bool IsFrameDecodingChunk(std::string_view type) {
  for (std::string_view kept :
       {"PLTE", "tRNS", "gAMA", "sRGB", "cHRM", "iCCP"}) {
    if (type == kept) {
      return true;
    }
  }
  return false;
}

// An animation frame's control: its rectangle, time and compositing.
struct PngFrameControl {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t left = 0;
  uint32_t top = 0;
  int duration_ms = 0;
  uint8_t dispose = 0;  // 0 none, 1 background, 2 previous.
  uint8_t blend = 0;    // 0 source, 1 over.
};

std::optional<PngFrameControl> ReadFrameControl(std::span<const uint8_t> data,
                                                int canvas_width,
                                                int canvas_height) {
  if (data.size() != 26) {
    return std::nullopt;
  }
  PngFrameControl control;
  control.width = BigEndian32(data.data() + 4);
  control.height = BigEndian32(data.data() + 8);
  control.left = BigEndian32(data.data() + 12);
  control.top = BigEndian32(data.data() + 16);
  const uint32_t numerator = BigEndian16(data.data() + 20);
  const uint32_t denominator = BigEndian16(data.data() + 22);
  control.dispose = data[24];
  control.blend = data[25];
  // The rectangle lies inside the canvas.
  const auto canvas_w = static_cast<uint32_t>(canvas_width);
  const auto canvas_h = static_cast<uint32_t>(canvas_height);
  if (control.width == 0 || control.height == 0 || control.left > canvas_w ||
      control.top > canvas_h || control.width > canvas_w - control.left ||
      control.height > canvas_h - control.top || control.dispose > 2 ||
      control.blend > 1) {
    return std::nullopt;
  }
  // A denominator of 0 means hundredths of a second.
  control.duration_ms = static_cast<int>(
      (numerator * 1000 + (denominator ? denominator : 100) / 2) /
      (denominator ? denominator : 100));
  return control;
}

// Draws `frame` (premultiplied) into `canvas` at the control's rectangle,
// replacing what lies there or over it.
void ComposePngFrame(const SkBitmap& frame,
                     const PngFrameControl& control,
                     SkBitmap* canvas) {
  for (uint32_t row = 0; row < control.height; ++row) {
    const uint32_t* from = frame.getAddr32(0, static_cast<int>(row));
    uint32_t* to = canvas->getAddr32(static_cast<int>(control.left),
                                     static_cast<int>(control.top + row));
    if (control.blend == 0) {
      std::memcpy(to, from, size_t{4} * control.width);
      continue;
    }
    for (uint32_t col = 0; col < control.width; ++col) {
      const uint32_t source = from[col];
      const uint32_t keep = 255 - (source >> 24);
      uint32_t mixed = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t below = (to[col] >> shift) & 255;
        const uint32_t value =
            ((source >> shift) & 255) + (below * keep + 127) / 255;
        mixed |= std::min<uint32_t>(value, 255) << shift;
      }
      to[col] = mixed;
    }
  }
}

void ClearRect(const PngFrameControl& control, SkBitmap* canvas) {
  for (uint32_t row = 0; row < control.height; ++row) {
    std::memset(canvas->getAddr32(static_cast<int>(control.left),
                                  static_cast<int>(control.top + row)),
                0, size_t{4} * control.width);
  }
}

// Every frame of an animated PNG, each composed over the canvas the
// frames before left as their dispose and blend operations say. A file
// without an animation control, or whose chunks go wrong before its
// second frame, gives fewer than two frames (its still image then shows).
// libpng decodes each frame, given as a PNG of its own: the file's header
// chunks with the frame's size and data.
ImageFrames DecodePngFrames(std::span<const uint8_t> input) {
  ImageFrames result;
  size_t at = 8;
  std::optional<PngChunk> header = NextPngChunk(input, &at);
  if (!header || header->type != "IHDR" || header->data.size() != 13) {
    return result;
  }
  const uint32_t file_width = BigEndian32(header->data.data());
  const uint32_t file_height = BigEndian32(header->data.data() + 4);
  if (file_width > 0x7FFFFFFFu || file_height > 0x7FFFFFFFu ||
      !FitsBudget(static_cast<int>(file_width), static_cast<int>(file_height),
                  1)) {
    return result;
  }
  const int width = static_cast<int>(file_width);
  const int height = static_cast<int>(file_height);
  // The chunks every frame's PNG repeats: the first palette,
  // transparency and colour space chunks the file gives before its image
  // data; other chunks (text, metadata) do not change how frames decode.
  std::vector<PngChunk> shared;
  size_t shared_bytes = 0;
  uint32_t frame_count = 0;
  uint32_t next_sequence = 0;
  bool seen_image_data = false;
  std::optional<PngFrameControl> control;
  std::vector<uint8_t> data;
  SkBitmap canvas;
  SkBitmap previous;
  if (!canvas.tryAllocN32Pixels(width, height)) {
    return result;
  }
  // Decodes the frame gathered so far and adds it; false when it does
  // not decode or the animation would pass the limit.
  auto finish_frame = [&]() {
    if (!control) {
      return true;
    }
    // A frame control with no data after it is a damaged file.
    if (data.empty()) {
      return false;
    }
    // Each frame's PNG repeats the shared chunks, so their bytes over all
    // frames are held to the codecs' limit too.
    if (!FitsBudget(width, height, result.frames.size() + 2) ||
        shared_bytes > kMaxDecodedBytes / (result.frames.size() + 1)) {
      return false;
    }
    std::vector<uint8_t> png(input.begin(), input.begin() + 8);
    std::vector<uint8_t> frame_header(header->data.begin(), header->data.end());
    for (int i = 0; i < 4; ++i) {
      frame_header[i] = static_cast<uint8_t>(control->width >> (24 - 8 * i));
      frame_header[4 + i] =
          static_cast<uint8_t>(control->height >> (24 - 8 * i));
    }
    AppendPngChunk(&png, "IHDR", frame_header);
    for (const PngChunk& chunk : shared) {
      AppendPngChunk(&png, chunk.type, chunk.data);
    }
    AppendPngChunk(&png, "IDAT", data);
    AppendPngChunk(&png, "IEND", {});
    data.clear();
    const SkBitmap pixels = PNGCodec::Decode(png);
    if (!pixels.getPixels() ||
        pixels.width() != static_cast<int>(control->width) ||
        pixels.height() != static_cast<int>(control->height)) {
      return false;
    }
    // The first frame's "previous" is the empty canvas.
    uint8_t dispose = control->dispose;
    if (dispose == 2 && result.frames.empty()) {
      dispose = 1;
    }
    if (dispose == 2 && !CopyOut(canvas, &previous)) {
      return false;
    }
    ComposePngFrame(pixels, *control, &canvas);
    ImageFrames::Frame frame;
    if (!CopyOut(canvas, &frame.bitmap)) {
      return false;
    }
    frame.duration_ms = PlayedDuration(control->duration_ms);
    result.frames.push_back(std::move(frame));
    if (dispose == 1) {
      ClearRect(*control, &canvas);
    } else if (dispose == 2) {
      canvas = previous;
    }
    control.reset();
    return true;
  };
  while (result.frames.size() < frame_count || frame_count == 0) {
    std::optional<PngChunk> chunk = NextPngChunk(input, &at);
    if (!chunk) {
      break;
    }
    const std::string_view type = chunk->type;
    if (type == "IEND") {
      finish_frame();
      break;
    }
    if (type == "acTL") {
      if (seen_image_data || frame_count || chunk->data.size() != 8) {
        break;
      }
      frame_count = BigEndian32(chunk->data.data());
      result.plays = static_cast<int>(
          std::min<uint32_t>(BigEndian32(chunk->data.data() + 4), 0x7FFFFFFF));
      if (frame_count == 0) {
        break;
      }
    } else if (type == "fcTL") {
      if (!frame_count || chunk->data.size() < 4 ||
          BigEndian32(chunk->data.data()) != next_sequence++ ||
          !finish_frame() || result.frames.size() >= frame_count) {
        break;
      }
      control = ReadFrameControl(chunk->data, width, height);
      // The default image is the first frame only when it fills the
      // canvas.
      if (!control || (!seen_image_data && (control->left || control->top ||
                                            control->width != file_width ||
                                            control->height != file_height))) {
        break;
      }
    } else if (type == "IDAT") {
      // Before an animation control the still image alone is read.
      if (!frame_count) {
        break;
      }
      seen_image_data = true;
      // Without a frame control before it, the still image is no frame.
      if (control) {
        data.insert(data.end(), chunk->data.begin(), chunk->data.end());
      }
    } else if (type == "fdAT") {
      if (!seen_image_data || !control || chunk->data.size() < 4 ||
          BigEndian32(chunk->data.data()) != next_sequence++) {
        break;
      }
      data.insert(data.end(), chunk->data.begin() + 4, chunk->data.end());
    } else if (!seen_image_data && IsFrameDecodingChunk(type) &&
               std::none_of(
                   shared.begin(), shared.end(),
                   [&](const PngChunk& kept) { return kept.type == type; })) {
      shared.push_back(*chunk);
      shared_bytes += chunk->data.size();
    }
  }
  if (result.frames.size() < 2) {
    return ImageFrames();
  }
  return result;
}

}  // namespace

ImageFrames::ImageFrames() = default;
ImageFrames::ImageFrames(ImageFrames&&) = default;
ImageFrames& ImageFrames::operator=(ImageFrames&&) = default;
ImageFrames::~ImageFrames() = default;

ImageFrames DecodeImageFrames(std::span<const uint8_t> input) {
  ImageFrames result;
  if (StartsWith(input, "GIF87a") || StartsWith(input, "GIF89a")) {
    result = DecodeGifFrames(input);
  } else if (input.size() >= 12 && StartsWith(input, "RIFF") &&
             std::memcmp(input.data() + 8, "WEBP", 4) == 0) {
    result = DecodeWebPFrames(input);
  } else if (StartsWith(input, "\x89PNG\r\n\x1a\n")) {
    result = DecodePngFrames(input);
  }
  if (result.frames.size() > 1) {
    return result;
  }
  result = ImageFrames();
  ImageFrames::Frame still;
  still.bitmap = DecodeImage(input);
  if (still.bitmap.getPixels()) {
    result.frames.push_back(std::move(still));
  }
  return result;
}

}  // namespace gfx
