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
  // Chunk checksums go unchecked, as in other image readers; the
  // compressed stream's own checksum is still checked.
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
                                              /*is_opaque=*/!has_alpha)) {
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
    rows = new (std::nothrow) png_bytep[height];
    if (!rows) {
      png_destroy_read_struct(&png, &info, nullptr);
      return false;
    }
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

// The common case without libpng: an 8-bit RGB or RGBA file, not
// interlaced, without transparency or gamma chunks. Its compressed stream
// is inflated by libdeflate in one call (several times faster than zlib),
// then unfiltered and converted row by row. Anything else, and any file
// this reader finds wrong, goes to libpng, which decides.
namespace fast {

// libpng's own default limits, so that both readers refuse the same sizes.
constexpr uint32_t kMaxDimension = 1000000;

uint32_t ReadBigEndian32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 |
         p[3];
}

struct Layout {
  uint32_t width = 0;
  uint32_t height = 0;
  int channels = 0;  // 3 or 4.
  // The image data: one IDAT's bytes, or all of them joined.
  std::span<const uint8_t> compressed;
  std::vector<uint8_t> joined;
};

// Walks the chunks; false when the file is not of the handled kind.
bool ReadLayout(std::span<const uint8_t> input, Layout* layout) {
  size_t at = 8;
  bool seen_header = false;
  bool in_data = false;
  bool data_done = false;
  std::vector<std::span<const uint8_t>> parts;
  while (true) {
    if (input.size() - at < 12) {
      return false;
    }
    const uint32_t length = ReadBigEndian32(input.data() + at);
    const uint8_t* type = input.data() + at + 4;
    if (length > 0x7FFFFFFFu || input.size() - at - 12 < length) {
      return false;
    }
    const uint8_t* data = type + 4;
    const bool is_data = memcmp(type, "IDAT", 4) == 0;
    if (!seen_header) {
      if (memcmp(type, "IHDR", 4) != 0 || length != 13) {
        return false;
      }
      layout->width = ReadBigEndian32(data);
      layout->height = ReadBigEndian32(data + 4);
      const int depth = data[8];
      const int color_type = data[9];
      if (layout->width == 0 || layout->height == 0 ||
          layout->width > kMaxDimension || layout->height > kMaxDimension ||
          depth != 8 ||
          (color_type != PNG_COLOR_TYPE_RGB &&
           color_type != PNG_COLOR_TYPE_RGB_ALPHA) ||
          data[10] != 0 || data[11] != 0 || data[12] != 0) {
        return false;
      }
      layout->channels = color_type == PNG_COLOR_TYPE_RGB ? 3 : 4;
      seen_header = true;
    } else if (is_data) {
      if (data_done) {
        return false;
      }
      in_data = true;
      parts.emplace_back(data, length);
    } else if (memcmp(type, "IEND", 4) == 0) {
      break;
    } else {
      data_done = in_data;
      // Transparency and gamma change pixels; the other chunks that can
      // are critical ones, unknown here.
      if (memcmp(type, "tRNS", 4) == 0 || memcmp(type, "gAMA", 4) == 0 ||
          (!(type[0] & 0x20) && memcmp(type, "PLTE", 4) != 0)) {
        return false;
      }
    }
    at += size_t{12} + length;
  }
  if (parts.empty()) {
    return false;
  }
  if (parts.size() == 1) {
    layout->compressed = parts[0];
  } else {
    for (const auto& part : parts) {
      layout->joined.insert(layout->joined.end(), part.begin(), part.end());
    }
    layout->compressed = layout->joined;
  }
  return true;
}

// Undoes the row's filter into `row`, given the unfiltered `prior` row
// (zeros for the first); false for an unknown filter.
bool Unfilter(int filter,
              const uint8_t* in,
              const uint8_t* prior,
              uint8_t* row,
              size_t length,
              size_t bpp) {
  switch (filter) {
    case 0:
      memcpy(row, in, length);
      return true;
    case 1:
      memcpy(row, in, bpp);
      for (size_t i = bpp; i < length; ++i) {
        row[i] = static_cast<uint8_t>(in[i] + row[i - bpp]);
      }
      return true;
    case 2:
      for (size_t i = 0; i < length; ++i) {
        row[i] = static_cast<uint8_t>(in[i] + prior[i]);
      }
      return true;
    case 3:
      for (size_t i = 0; i < bpp; ++i) {
        row[i] = static_cast<uint8_t>(in[i] + (prior[i] >> 1));
      }
      for (size_t i = bpp; i < length; ++i) {
        row[i] = static_cast<uint8_t>(in[i] + ((row[i - bpp] + prior[i]) >> 1));
      }
      return true;
    case 4:
      for (size_t i = 0; i < bpp; ++i) {
        row[i] = static_cast<uint8_t>(in[i] + prior[i]);
      }
      for (size_t i = bpp; i < length; ++i) {
        row[i] = static_cast<uint8_t>(
            in[i] + Paeth(row[i - bpp], prior[i], prior[i - bpp]));
      }
      return true;
  }
  return false;
}

struct DecompressorDeleter {
  void operator()(libdeflate_decompressor* d) const {
    libdeflate_free_decompressor(d);
  }
};

enum class Result { kDecoded, kNotHandled };

Result Decode(std::span<const uint8_t> input, SkBitmap* bitmap) {
  Layout layout;
  if (!ReadLayout(input, &layout)) {
    return Result::kNotHandled;
  }
  const size_t width = layout.width;
  const size_t height = layout.height;
  const size_t bpp = static_cast<size_t>(layout.channels);
  const size_t length = width * bpp;
  const size_t filtered_size = (length + 1) * height;
  if (width * height * 4 > kMaxDecodedBytes ||
      !bitmap->tryAllocN32PixelsUninitialized(static_cast<int>(width),
                                              static_cast<int>(height),
                                              /*is_opaque=*/bpp == 3)) {
    return Result::kNotHandled;
  }
  // Three-channel rows are smaller than the bitmap's: they are inflated
  // into its end, each read before the output rows reach it. Four-channel
  // rows need a buffer of their own.
  auto* pixels = static_cast<uint8_t*>(bitmap->getPixels());
  const size_t bitmap_size = width * 4 * height;
  std::unique_ptr<uint8_t[]> separate;
  uint8_t* filtered = nullptr;
  if (filtered_size <= bitmap_size) {
    filtered = pixels + (bitmap_size - filtered_size);
  } else {
    separate.reset(new (std::nothrow) uint8_t[filtered_size]);
    filtered = separate.get();
  }
  std::unique_ptr<uint8_t[]> rows(new (std::nothrow) uint8_t[2 * length]);
  std::unique_ptr<libdeflate_decompressor, DecompressorDeleter> decompressor(
      libdeflate_alloc_decompressor());
  if (!filtered || !rows || !decompressor ||
      libdeflate_zlib_decompress(decompressor.get(), layout.compressed.data(),
                                 layout.compressed.size(), filtered,
                                 filtered_size,
                                 nullptr) != LIBDEFLATE_SUCCESS) {
    bitmap->reset();
    return Result::kNotHandled;
  }
  uint8_t* row = rows.get();
  uint8_t* prior = row + length;
  memset(prior, 0, length);
  for (size_t y = 0; y < height; ++y) {
    const uint8_t* in = filtered + y * (length + 1);
    if (!Unfilter(in[0], in + 1, prior, row, length, bpp)) {
      bitmap->reset();
      return Result::kNotHandled;
    }
    uint8_t* out = pixels + y * width * 4;
    if (bpp == 3) {
      for (size_t x = 0; x < width; ++x) {
        out[x * 4] = row[x * 3 + 2];
        out[x * 4 + 1] = row[x * 3 + 1];
        out[x * 4 + 2] = row[x * 3];
        out[x * 4 + 3] = 0xFF;
      }
    } else {
      for (size_t x = 0; x < width; ++x) {
        out[x * 4] = row[x * 4 + 2];
        out[x * 4 + 1] = row[x * 4 + 1];
        out[x * 4 + 2] = row[x * 4];
        out[x * 4 + 3] = row[x * 4 + 3];
      }
      PremultiplyRow(out, width);
    }
    std::swap(row, prior);
  }
  return Result::kDecoded;
}

}  // namespace fast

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
  if (input.size() < 8 || png_sig_cmp(input.data(), 0, 8) != 0) {
    return SkBitmap();
  }
  if (fast::Decode(input, &bitmap) == fast::Result::kDecoded) {
    return bitmap;
  }
  if (!DecodeInto(input, &bitmap)) {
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
