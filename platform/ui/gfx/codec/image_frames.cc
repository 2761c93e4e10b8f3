#include "platform/ui/gfx/codec/image_frames.h"

#include <gif_lib.h>
#include <webp/demux.h>

#include <algorithm>
#include <cstring>

#include "platform/ui/gfx/codec/codec_input.h"
#include "platform/ui/gfx/codec/image_decoder.h"
#include "platform/ui/gfx/codec/pixel_conversion.h"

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
