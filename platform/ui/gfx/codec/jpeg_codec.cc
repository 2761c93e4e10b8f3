#include "platform/ui/gfx/codec/jpeg_codec.h"

// clang-format off
#include <stdio.h>
#include <jpeglib.h>
// clang-format on
#include <setjmp.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "platform/ui/gfx/codec/pixel_conversion.h"

namespace gfx {
namespace {

// libjpeg reports errors by calling `error_exit`, which must not return:
// it jumps back to the codec call. Only plain C data lives between the
// `setjmp` and the jump.
struct JumpingErrorManager {
  jpeg_error_mgr base;
  jmp_buf jump;
};

void JumpOnError(j_common_ptr info) {
  auto* manager = reinterpret_cast<JumpingErrorManager*>(info->err);
  longjmp(manager->jump, 1);
}

void IgnoreMessage(j_common_ptr, int) {}

// Rows handed to the library per call.
constexpr JDIMENSION kRowsPerCall = 16;

// Ink amounts to BGRA in place. Adobe's files store the amounts inverted
// (255 is no ink), which libjpeg passes on as they are.
void CmykRowToBgra(uint8_t* pixels, size_t count, bool inverted) {
  for (size_t i = 0; i < count; ++i, pixels += 4) {
    unsigned c = pixels[0];
    unsigned m = pixels[1];
    unsigned y = pixels[2];
    unsigned k = pixels[3];
    if (!inverted) {
      c = 255 - c;
      m = 255 - m;
      y = 255 - y;
      k = 255 - k;
    }
    // Rounded x * k / 255.
    auto scale = [k](unsigned x) {
      const unsigned v = x * k + 128;
      return static_cast<uint8_t>((v + (v >> 8)) >> 8);
    };
    pixels[0] = scale(y);
    pixels[1] = scale(m);
    pixels[2] = scale(c);
    pixels[3] = 255;
  }
}

// Decodes into `bitmap`, which the caller owns; returns false on error.
bool DecodeInto(std::span<const uint8_t> input, SkBitmap* bitmap) {
  jpeg_decompress_struct info;
  JumpingErrorManager errors;
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = &JumpOnError;
  errors.base.emit_message = &IgnoreMessage;
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, input.data(), static_cast<unsigned long>(input.size()));
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  // Four-channel files come out as ink amounts, converted row by row; the
  // rest straight as BGRA.
  const bool cmyk =
      info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
  jpeg_start_decompress(&info);
  const size_t bytes = size_t{info.output_width} * info.output_height * 4;
  if (info.output_width == 0 || info.output_height == 0 ||
      info.output_components != 4 || bytes > kMaxDecodedBytes ||
      !bitmap->tryAllocN32PixelsUninitialized(
          static_cast<int>(info.output_width),
          static_cast<int>(info.output_height), true)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  while (info.output_scanline < info.output_height) {
    // Several rows a call, as the library works in groups of rows.
    JSAMPROW rows[kRowsPerCall];
    const JDIMENSION first = info.output_scanline;
    const JDIMENSION count =
        std::min<JDIMENSION>(kRowsPerCall, info.output_height - first);
    for (JDIMENSION i = 0; i < count; ++i) {
      rows[i] = reinterpret_cast<JSAMPROW>(
          bitmap->getAddr32(0, static_cast<int>(first + i)));
    }
    const JDIMENSION read = jpeg_read_scanlines(&info, rows, count);
    if (read == 0) {
      break;
    }
    for (JDIMENSION i = 0; cmyk && i < read; ++i) {
      CmykRowToBgra(rows[i], info.output_width, info.saw_Adobe_marker);
    }
  }
  const bool complete = info.output_scanline == info.output_height;
  if (complete) {
    jpeg_finish_decompress(&info);
  }
  jpeg_destroy_decompress(&info);
  return complete;
}

// Writes the encoder's output straight into a vector that doubles as it
// fills, so that the bytes are not copied again at the end.
struct VectorDestination {
  jpeg_destination_mgr base;
  std::vector<uint8_t>* output;
};

void InitDestination(j_compress_ptr info) {
  auto* dest = reinterpret_cast<VectorDestination*>(info->dest);
  // About a byte a pixel at high quality; grows when short.
  const size_t guess = std::max<size_t>(
      size_t{16} << 10, size_t{info->image_width} * info->image_height / 2);
  dest->output->resize(guess);
  dest->base.next_output_byte = dest->output->data();
  dest->base.free_in_buffer = dest->output->size();
}

boolean GrowDestination(j_compress_ptr info) {
  auto* dest = reinterpret_cast<VectorDestination*>(info->dest);
  const size_t used = dest->output->size();
  dest->output->resize(used * 2);
  dest->base.next_output_byte = dest->output->data() + used;
  dest->base.free_in_buffer = dest->output->size() - used;
  return TRUE;
}

void TermDestination(j_compress_ptr info) {
  auto* dest = reinterpret_cast<VectorDestination*>(info->dest);
  dest->output->resize(dest->output->size() - dest->base.free_in_buffer);
}

// Encodes `bitmap`'s colour row by row: opaque rows as they are, others
// unpremultiplied into `scratch` first.
bool EncodeInto(const SkBitmap& bitmap,
                int quality,
                uint8_t* scratch,
                std::vector<uint8_t>* output) {
  jpeg_compress_struct info;
  JumpingErrorManager errors;
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = &JumpOnError;
  errors.base.emit_message = &IgnoreMessage;
  if (setjmp(errors.jump)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  VectorDestination destination;
  destination.base.init_destination = &InitDestination;
  destination.base.empty_output_buffer = &GrowDestination;
  destination.base.term_destination = &TermDestination;
  destination.output = output;
  info.dest = &destination.base;
  info.image_width = static_cast<JDIMENSION>(bitmap.width());
  info.image_height = static_cast<JDIMENSION>(bitmap.height());
  info.input_components = 4;
  info.in_color_space = JCS_EXT_BGRX;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  const size_t width = static_cast<size_t>(bitmap.width());
  while (info.next_scanline < info.image_height) {
    JSAMPROW rows[kRowsPerCall];
    const JDIMENSION first = info.next_scanline;
    const JDIMENSION count =
        std::min<JDIMENSION>(kRowsPerCall, info.image_height - first);
    for (JDIMENSION i = 0; i < count; ++i) {
      auto* pixels = reinterpret_cast<uint8_t*>(
          bitmap.getAddr32(0, static_cast<int>(first + i)));
      if (!bitmap.isOpaque() && !RowIsOpaque(pixels, width)) {
        uint8_t* row = scratch + i * width * 4;
        UnpremultiplyRow(pixels, row, width);
        pixels = row;
      }
      rows[i] = pixels;
    }
    if (jpeg_write_scanlines(&info, rows, count) != count) {
      jpeg_destroy_compress(&info);
      return false;
    }
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

}  // namespace

// static
SkBitmap JPEGCodec::Decode(std::span<const uint8_t> input) {
  SkBitmap bitmap;
  if (input.empty() || !DecodeInto(input, &bitmap)) {
    return SkBitmap();
  }
  return bitmap;
}

// static
bool JPEGCodec::Encode(const SkBitmap& bitmap,
                       int quality,
                       std::vector<uint8_t>* output) {
  if (bitmap.drawsNothing()) {
    return false;
  }
  std::unique_ptr<uint8_t[]> scratch(
      new (std::nothrow) uint8_t[size_t{4} * kRowsPerCall * bitmap.width()]);
  if (!scratch) {
    return false;
  }
  if (!EncodeInto(bitmap, quality, scratch.get(), output)) {
    output->clear();
    return false;
  }
  return true;
}

}  // namespace gfx
