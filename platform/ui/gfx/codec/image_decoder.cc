/*
 * Turns encoded image bytes into one bitmap, choosing the decoder by the leading bytes. GIF and
 * WebP are decoded here, straight from memory; other input is tried as PNG and then as JPEG. Both
 * local decoders check the size against the codecs' limit before they allocate pixels, and give a
 * bitmap without pixels on failure, so callers test `getPixels()`.
 */
#include "platform/ui/gfx/codec/image_decoder.h"

#include <gif_lib.h>
#include <webp/decode.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/ui/gfx/codec/codec_input.h"
#include "platform/ui/gfx/codec/jpeg_codec.h"
#include "platform/ui/gfx/codec/pixel_conversion.h"
#include "platform/ui/gfx/codec/png_codec.h"

namespace gfx {
namespace {

bool SizeFits(int width, int height) {
  // Signs are checked first, as a negative value cast to `size_t` would become huge. Each pixel
  // takes 4 bytes, so 100 x 50 needs 20000.
  return width > 0 && height > 0 &&
         static_cast<size_t>(width) * height * 4 <= kMaxDecodedBytes;
}

SkBitmap DecodeWebP(std::span<const uint8_t> input) {
  int width = 0;
  int height = 0;
  if (!WebPGetInfo(input.data(), input.size(), &width, &height) ||
      !SizeFits(width, height)) {
    return SkBitmap();
  }
  SkBitmap bitmap;
  if (!bitmap.tryAllocN32Pixels(width, height)) {
    return SkBitmap();
  }
  auto* out = static_cast<uint8_t*>(bitmap.getPixels());
  const size_t stride = bitmap.rowBytes();
  if (!WebPDecodeBGRAInto(input.data(), input.size(), out, stride * height,
                          static_cast<int>(stride))) {
    return SkBitmap();
  }
  // WebP writes straight alpha, so each row is premultiplied in place. Rows are found by `stride`,
  // which may exceed four bytes times the width.
  for (int row = 0; row < height; ++row) {
    PremultiplyRow(out + row * stride, width);
  }
  return bitmap;
}

// The first frame over the logical screen, transparent where it paints
// nothing.
SkBitmap DecodeGif(std::span<const uint8_t> input) {
  GifInput source{input};
  int error = 0;
  GifFileType* file = DGifOpen(&source, &ReadGif, &error);
  if (!file) {
    return SkBitmap();
  }
  SkBitmap bitmap;
  // Reads up to the first image only.
  int transparent = -1;
  bool ok = false;
  // Every way out of the loop is a `break`, so the file is closed once below; `ok` turns true only
  // after a whole image has been painted.
  while (!ok) {
    GifRecordType record;
    if (DGifGetRecordType(file, &record) == GIF_ERROR ||
        record == TERMINATE_RECORD_TYPE) {
      break;
    }
    if (record == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(file, &code, &block) == GIF_ERROR) {
        break;
      }
      // `block[0]` is the sub-block's length and its data starts at `block + 1`.
      if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
        GraphicsControlBlock control;
        if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) {
          transparent = control.TransparentColor;
        }
      }
      // The remaining sub-blocks must be read through, or the next record type would be taken from
      // the middle of this extension.
      while (block) {
        if (DGifGetExtensionNext(file, &block) == GIF_ERROR) {
          block = nullptr;
        }
      }
      continue;
    }
    if (record != IMAGE_DESC_RECORD_TYPE ||
        DGifGetImageDesc(file) == GIF_ERROR) {
      break;
    }
    const GifImageDesc& desc = file->Image;
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : file->SColorMap;
    const int width = file->SWidth > 0 ? file->SWidth : desc.Width;
    const int height = file->SHeight > 0 ? file->SHeight : desc.Height;
    // The frame's size is checked apart from the screen's, since the file states them separately
    // and `pixels` is sized by the frame.
    if (!map || !SizeFits(width, height) ||
        !SizeFits(desc.Width, desc.Height) ||
        !bitmap.tryAllocN32Pixels(width, height)) {
      break;
    }
    std::vector<GifPixelType> pixels(static_cast<size_t>(desc.Width) *
                                     desc.Height);
    bool read = true;
    // Interlaced rows arrive in four passes. With 10 rows the order is 0, 8, then 4, then 2, 6,
    // then 1, 3, 5, 7, 9; each is stored at its display position.
    if (desc.Interlace) {
      const int starts[] = {0, 4, 2, 1};
      const int steps[] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4 && read; ++pass) {
        for (int row = starts[pass]; row < desc.Height && read;
             row += steps[pass]) {
          read = DGifGetLine(file, &pixels[size_t{1} * row * desc.Width],
                             desc.Width) != GIF_ERROR;
        }
      }
    } else {
      for (int row = 0; row < desc.Height && read; ++row) {
        read = DGifGetLine(file, &pixels[size_t{1} * row * desc.Width],
                           desc.Width) != GIF_ERROR;
      }
    }
    if (!read) {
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
        // A frame may reach past the screen: at left 90 and width 20 on a screen 100 wide, columns
        // 10 to 19 are skipped. An index beyond the colour map is skipped too, as it has no entry
        // to read.
        if (x < 0 || x >= width || index == transparent ||
            index >= map->ColorCount) {
          continue;
        }
        // Painted pixels are fully opaque, so they need no premultiplying.
        const GifColorType& color = map->Colors[index];
        *bitmap.getAddr32(x, y) =
            0xff000000u | (color.Red << 16) | (color.Green << 8) | color.Blue;
      }
    }
    ok = true;
  }
  DGifCloseFile(file, &error);
  return ok ? bitmap : SkBitmap();
}

}  // namespace

SkBitmap DecodeImage(std::span<const uint8_t> input) {
  if (StartsWith(input, "GIF87a") || StartsWith(input, "GIF89a")) {
    return DecodeGif(input);
  }
  // The length test comes first because the second tag occupies bytes 8 to 11.
  if (input.size() >= 12 && StartsWith(input, "RIFF") &&
      std::memcmp(input.data() + 8, "WEBP", 4) == 0) {
    return DecodeWebP(input);
  }
  SkBitmap image = PNGCodec::Decode(input);
  if (!image.getPixels()) {
    image = JPEGCodec::Decode(input);
  }
  return image;
}

}  // namespace gfx
