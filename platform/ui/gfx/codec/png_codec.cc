#include "platform/ui/gfx/codec/png_codec.h"

#include <libdeflate.h>
#include <png.h>
#include <setjmp.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "platform/ui/gfx/codec/pixel_conversion.h"

namespace gfx {
namespace {

// libpng reports errors through `png_error`, which jumps back to the
// `setjmp` of the decode. Only plain C data lives across the jump.
struct MemoryReader {
  const uint8_t* data;
  size_t size;
  size_t offset;
};

void ReadFromMemory(png_structp png, png_bytep out, size_t length) {
  auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
  if (length > reader->size - reader->offset) {
    png_error(png, "truncated");
  }
  memcpy(out, reader->data + reader->offset, length);
  reader->offset += length;
}

void JumpOnError(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

// Asks libpng for 8-bit BGRA whatever the file holds. 16-bit samples keep
// their top byte; gamma is corrected only when the file carries its own
// gamma (and no sRGB chunk), towards sRGB. True when the pixels carry
// alpha.
bool RequestBgra(png_structp png, png_infop info) {
  const int color_type = png_get_color_type(png, info);
  const int bit_depth = png_get_bit_depth(png, info);
  if (color_type == PNG_COLOR_TYPE_PALETTE) {
    png_set_palette_to_rgb(png);
  }
  if (color_type == PNG_COLOR_TYPE_GRAY && bit_depth < 8) {
    png_set_expand_gray_1_2_4_to_8(png);
  }
  const bool has_trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  if (has_trns) {
    png_set_tRNS_to_alpha(png);
  }
  if (bit_depth == 16) {
    png_set_strip_16(png);
  }
  if (color_type == PNG_COLOR_TYPE_GRAY ||
      color_type == PNG_COLOR_TYPE_GRAY_ALPHA) {
    png_set_gray_to_rgb(png);
  }
  if (!(color_type & PNG_COLOR_MASK_ALPHA) && !has_trns) {
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  }
  png_set_bgr(png);
  png_fixed_point file_gamma = 0;
  if (!png_get_valid(png, info, PNG_INFO_sRGB) &&
      png_get_gAMA_fixed(png, info, &file_gamma) && file_gamma > 0) {
    png_set_gamma_fixed(png, PNG_DEFAULT_sRGB, file_gamma);
  }
  return (color_type & PNG_COLOR_MASK_ALPHA) || has_trns;
}

// Decodes into `bitmap`, which the caller owns; false on any error.
bool DecodeInto(std::span<const uint8_t> input, SkBitmap* bitmap) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr,
                                           &JumpOnError, &IgnoreWarning);
  if (!png) {
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  MemoryReader reader = {input.data(), input.size(), 0};
  png_set_read_fn(png, &reader, &ReadFromMemory);
  // Chunk checksums are not checked, as other image readers do not; the
  // compressed stream keeps its own checksum, which is.
  png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
  // Rows are pointed at by `bitmap`'s own pixels; only `rows` needs freeing
  // after a jump.
  png_bytep* volatile rows = nullptr;
  if (setjmp(png_jmpbuf(png))) {
    delete[] rows;
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  if (width == 0 || height == 0 || width > INT32_MAX / 4 ||
      height > INT32_MAX || size_t{width} * height * 4 > kMaxDecodedBytes) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  const bool has_alpha = RequestBgra(png, info);
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != size_t{width} * 4 ||
      !bitmap->tryAllocN32PixelsUninitialized(static_cast<int>(width),
                                              static_cast<int>(height),
                                              /*is_opaque=*/false)) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  auto row_at = [&](png_uint_32 y) {
    return reinterpret_cast<png_bytep>(
        bitmap->getAddr32(0, static_cast<int>(y)));
  };
  if (passes == 1) {
    // Each row is premultiplied while still in the cache.
    for (png_uint_32 y = 0; y < height; ++y) {
      png_read_row(png, row_at(y), nullptr);
      if (has_alpha) {
        PremultiplyRow(row_at(y), width);
      }
    }
  } else {
    rows = new png_bytep[height];
    for (png_uint_32 y = 0; y < height; ++y) {
      rows[y] = row_at(y);
    }
    png_read_image(png, rows);
    delete[] rows;
    rows = nullptr;
    for (png_uint_32 y = 0; y < height && has_alpha; ++y) {
      PremultiplyRow(row_at(y), width);
    }
  }
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

void PutBigEndian32(uint8_t* out, uint32_t value) {
  out[0] = static_cast<uint8_t>(value >> 24);
  out[1] = static_cast<uint8_t>(value >> 16);
  out[2] = static_cast<uint8_t>(value >> 8);
  out[3] = static_cast<uint8_t>(value);
}

void AppendChunk(std::vector<uint8_t>* out,
                 const char type[4],
                 const uint8_t* data,
                 size_t length) {
  const size_t at = out->size();
  out->resize(at + 12 + length);
  uint8_t* p = out->data() + at;
  PutBigEndian32(p, static_cast<uint32_t>(length));
  memcpy(p + 4, type, 4);
  if (length) {
    memcpy(p + 8, data, length);
  }
  const uLong crc =
      crc32(crc32(0, nullptr, 0), p + 4, static_cast<uInt>(4 + length));
  PutBigEndian32(p + 8 + length, static_cast<uint32_t>(crc));
}

inline uint8_t Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a);
  const int pb = std::abs(p - b);
  const int pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) {
    return static_cast<uint8_t>(a);
  }
  return static_cast<uint8_t>(pb <= pc ? b : c);
}

// How far filtered bytes are from zero, taken as signed: the usual
// heuristic for picking a row's filter.
inline unsigned Distance(const uint8_t* bytes, size_t length) {
  unsigned sum = 0;
  for (size_t i = 0; i < length; ++i) {
    const unsigned v = bytes[i];
    sum += v < 128 ? v : 256 - v;
  }
  return sum;
}

// Filters `row` (after `prior`, zeros for the first row) with the filter
// of least distance into `out`: the filter type byte, then the bytes.
void FilterRow(const uint8_t* row,
               const uint8_t* prior,
               size_t length,
               int bpp,
               uint8_t* scratch,
               uint8_t* out) {
  // Candidates 1..4 in `scratch`, none (0) straight from `row`.
  uint8_t* sub = scratch;
  uint8_t* up = scratch + length;
  uint8_t* avg = scratch + 2 * length;
  uint8_t* paeth = scratch + 3 * length;
  for (size_t i = 0; i < length; ++i) {
    const int a = i >= static_cast<size_t>(bpp) ? row[i - bpp] : 0;
    const int b = prior[i];
    const int c = i >= static_cast<size_t>(bpp) ? prior[i - bpp] : 0;
    const int x = row[i];
    sub[i] = static_cast<uint8_t>(x - a);
    up[i] = static_cast<uint8_t>(x - b);
    avg[i] = static_cast<uint8_t>(x - ((a + b) >> 1));
    paeth[i] = static_cast<uint8_t>(x - Paeth(a, b, c));
  }
  const uint8_t* candidates[5] = {row, sub, up, avg, paeth};
  int best = 0;
  unsigned best_distance = Distance(row, length);
  for (int f = 1; f < 5; ++f) {
    const unsigned distance = Distance(candidates[f], length);
    if (distance < best_distance) {
      best = f;
      best_distance = distance;
    }
  }
  out[0] = static_cast<uint8_t>(best);
  memcpy(out + 1, candidates[best], length);
}

// One row of `bitmap` as unpremultiplied RGB (3 channels) or RGBA.
void RowToPng(const SkBitmap& bitmap,
              int y,
              int channels,
              uint8_t* unpremultiplied,
              uint8_t* out) {
  const auto* in = reinterpret_cast<const uint8_t*>(bitmap.getAddr32(0, y));
  const size_t width = static_cast<size_t>(bitmap.width());
  if (!bitmap.isOpaque()) {
    UnpremultiplyRow(in, unpremultiplied, width);
    in = unpremultiplied;
  }
  if (channels == 3) {
    for (size_t x = 0; x < width; ++x, in += 4, out += 3) {
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
    }
  } else {
    for (size_t x = 0; x < width; ++x, in += 4, out += 4) {
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
      out[3] = in[3];
    }
  }
}

struct CompressorDeleter {
  void operator()(libdeflate_compressor* c) const {
    libdeflate_free_compressor(c);
  }
};

// zlib's default level, as other PNG writers use.
constexpr int kCompressionLevel = 6;
// IDAT chunks are kept well below the format's 2^31 limit.
constexpr size_t kMaxChunkData = size_t{1} << 30;

}  // namespace

// static
SkBitmap PNGCodec::Decode(std::span<const uint8_t> input) {
  SkBitmap bitmap;
  if (input.size() < 8 || png_sig_cmp(input.data(), 0, 8) != 0 ||
      !DecodeInto(input, &bitmap)) {
    return SkBitmap();
  }
  return bitmap;
}

// static
bool PNGCodec::EncodeBGRASkBitmap(const SkBitmap& bitmap,
                                  bool discard_transparency,
                                  std::vector<uint8_t>* output) {
  output->clear();
  if (bitmap.drawsNothing()) {
    return false;
  }
  // Opaque pixels need no alpha channel: the same pixels in fewer bytes.
  const int channels = discard_transparency || AllPixelsOpaque(bitmap) ? 3 : 4;
  const size_t width = static_cast<size_t>(bitmap.width());
  const size_t height = static_cast<size_t>(bitmap.height());
  const size_t length = width * channels;
  const size_t filtered_size = (length + 1) * height;
  // The filtered rows are the compressor's input, compressed in one call.
  std::unique_ptr<uint8_t[]> filtered(new (std::nothrow)
                                          uint8_t[filtered_size]);
  std::unique_ptr<uint8_t[]> rows(new (std::nothrow)
                                      uint8_t[length * 6 + width * 4]);
  if (!filtered || !rows) {
    return false;
  }
  uint8_t* current = rows.get();
  uint8_t* prior = current + length;
  uint8_t* scratch = prior + length;
  uint8_t* unpremultiplied = scratch + 4 * length;
  memset(prior, 0, length);
  for (size_t y = 0; y < height; ++y) {
    RowToPng(bitmap, static_cast<int>(y), channels, unpremultiplied, current);
    FilterRow(current, prior, length, channels, scratch,
              filtered.get() + y * (length + 1));
    std::swap(current, prior);
  }

  std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(
      libdeflate_alloc_compressor(kCompressionLevel));
  if (!compressor) {
    return false;
  }
  const size_t bound =
      libdeflate_zlib_compress_bound(compressor.get(), filtered_size);
  std::unique_ptr<uint8_t[]> compressed(new (std::nothrow) uint8_t[bound]);
  if (!compressed) {
    return false;
  }
  const size_t compressed_size = libdeflate_zlib_compress(
      compressor.get(), filtered.get(), filtered_size, compressed.get(), bound);
  filtered.reset();
  if (compressed_size == 0) {
    return false;
  }

  static constexpr uint8_t kSignature[8] = {0x89, 'P',  'N',  'G',
                                            '\r', '\n', 0x1A, '\n'};
  output->reserve(8 + 25 + compressed_size +
                  12 * (compressed_size / kMaxChunkData + 1) + 12);
  output->assign(std::begin(kSignature), std::end(kSignature));
  uint8_t header[13];
  PutBigEndian32(header, static_cast<uint32_t>(width));
  PutBigEndian32(header + 4, static_cast<uint32_t>(height));
  header[8] = 8;                             // Bits per sample.
  header[9] = channels == 4 ? 6 : 2;         // RGBA or RGB.
  header[10] = header[11] = header[12] = 0;  // Deflate, adaptive, no interlace.
  AppendChunk(output, "IHDR", header, sizeof(header));
  for (size_t at = 0; at < compressed_size; at += kMaxChunkData) {
    AppendChunk(output, "IDAT", compressed.get() + at,
                std::min(kMaxChunkData, compressed_size - at));
  }
  AppendChunk(output, "IEND", nullptr, 0);
  return true;
}

}  // namespace gfx
