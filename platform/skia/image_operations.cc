/*
 * Resamples a bitmap in two passes, first along rows and then along columns, with fixed-point
 * weights worked out once per axis. `Resize` picks a filter shape, has `ComputeContributions` turn
 * it into source pixels and weights for each output position, then sends rows through `ResizeRow`
 * into a small ring buffer and blends the buffered rows with `ResizeColumn`. Both row functions
 * have an SSE2 form and a plain form that must give the same bytes. Horizontal results are already
 * rounded and clamped to 8 bits when the vertical pass reads them.
 */
#include "platform/skia/image_operations.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <numbers>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace skia {
namespace {

// Weights are fixed point with this many fraction bits.
constexpr int kShift = 14;
constexpr int kOne = 1 << kShift;

// `evaluate` gives 0 from `radius` outwards, so the tap loop in `ComputeContributions` may stop
// there without losing weight.
struct FilterShape {
  double radius;  // In source pixels at scale 1.
  double (*evaluate)(double x);
};

double Triangle(double x) {
  x = std::fabs(x);
  return x < 1.0 ? 1.0 - x : 0.0;
}

// The value at 0 is the limit 1; dividing there would give NaN, which would spread through the sum
// to every weight of that output.
double Sinc(double x) {
  if (x == 0.0) {
    return 1.0;
  }
  const double px = std::numbers::pi * x;
  return std::sin(px) / px;
}

// Goes below zero between 1 and 2: at 1.5 it is about -0.21 * 0.30 = -0.064. Such weights can push
// channel sums under 0 or above 255, hence the clamping later on.
double Lanczos2(double x) {
  return std::fabs(x) < 2.0 ? Sinc(x) * Sinc(x / 2.0) : 0.0;
}

double Lanczos3(double x) {
  return std::fabs(x) < 3.0 ? Sinc(x) * Sinc(x / 3.0) : 0.0;
}

FilterShape ShapeFor(ImageOperations::ResizeMethod method) {
  switch (method) {
    case ImageOperations::RESIZE_GOOD:
      return {1.0, &Triangle};
    case ImageOperations::RESIZE_BETTER:
      return {2.0, &Lanczos2};
    case ImageOperations::RESIZE_BEST:
      break;
  }
  return {3.0, &Lanczos3};
}

// The source pixels and weights of each destination pixel along one axis.
struct Contributions {
  std::vector<int> first;        // First source index, per output.
  std::vector<int> count;        // Number of taps, per output.
  std::vector<int> offset;       // Into `weights`, per output.
  std::vector<int16_t> weights;  // Sum to `kOne` per output.
};

Contributions ComputeContributions(int src_size,
                                   int dst_size,
                                   const FilterShape& shape) {
  Contributions c;
  const double scale = static_cast<double>(dst_size) / src_size;
  // Shrinking widens the filter to cover every source pixel.
  const double stretch = scale < 1.0 ? 1.0 / scale : 1.0;
  const double support = shape.radius * stretch;
  std::vector<double> raw;
  for (int i = 0; i < dst_size; ++i) {
    // Pixel centres sit at half positions, so the output centre is mapped through the scale and
    // shifted back to an index; without the halves the picture would drift to one side.
    const double center = (i + 0.5) / scale - 0.5;
    // Taps past either edge are dropped, not repeated, and dividing by `sum` below makes up for
    // the lost weight.
    const int lo = std::max(0, static_cast<int>(std::floor(center - support)));
    const int hi =
        std::min(src_size - 1, static_cast<int>(std::ceil(center + support)));
    raw.clear();
    double sum = 0.0;
    for (int s = lo; s <= hi; ++s) {
      const double w = shape.evaluate((s - center) / stretch);
      raw.push_back(w);
      sum += w;
    }
    c.first.push_back(lo);
    c.count.push_back(hi - lo + 1);
    c.offset.push_back(static_cast<int>(c.weights.size()));
    if (sum == 0.0) {
      // Only possible at a far edge: take the nearest pixel.
      raw.assign(raw.size(), 0.0);
      raw[std::clamp(static_cast<int>(std::lround(center)) - lo, 0, hi - lo)] =
          1.0;
      sum = 1.0;
    }
    int total = 0;
    size_t largest = 0;
    const size_t start = c.weights.size();
    for (size_t k = 0; k < raw.size(); ++k) {
      const int w = static_cast<int>(std::lround(raw[k] / sum * kOne));
      c.weights.push_back(static_cast<int16_t>(w));
      total += w;
      if (std::abs(raw[k]) > std::abs(raw[largest])) {
        largest = k;
      }
    }
    // Rounding leftovers go to the largest tap so flat areas stay flat.
    c.weights[start + largest] =
        static_cast<int16_t>(c.weights[start + largest] + kOne - total);
  }
  return c;
}

// Adding half of `kOne` before the shift rounds to nearest: 127.5 is held as 2088960, plus 8192
// gives 2097152, which shifts to 128. The clamp must come before the narrowing cast, or -1 would
// wrap to 255.
inline uint8_t ClampChannel(int32_t value) {
  value = (value + (1 << (kShift - 1))) >> kShift;
  return static_cast<uint8_t>(std::clamp(value, 0, 255));
}

// Premultiplied colour never exceeds alpha; ringing filters can overshoot.
inline void StorePixel(uint8_t* out, const int32_t acc[4]) {
  const uint8_t a = ClampChannel(acc[3]);
  out[0] = std::min(ClampChannel(acc[0]), a);
  out[1] = std::min(ClampChannel(acc[1]), a);
  out[2] = std::min(ClampChannel(acc[2]), a);
  out[3] = a;
}

#if defined(__SSE2__)
// The same arithmetic four channels at a time: products of 8-bit samples
// and 16-bit weights summed in 32 bits, exactly as the plain loops do.

// Per channel, the sum of two pixels' samples (in the low four bytes of
// `first` and `second`) times their weights (paired by `WeightPair`).
inline __m128i MultiplyPairs(__m128i first, __m128i second, __m128i weights) {
  // Interleaving puts matching channels side by side as 16-bit values, so `_mm_madd_epi16` yields
  // first * w0 + second * w1 for each channel in one step.
  const __m128i zero = _mm_setzero_si128();
  const __m128i interleaved =
      _mm_unpacklo_epi8(_mm_unpacklo_epi8(first, second), zero);
  return _mm_madd_epi16(interleaved, weights);
}

// Fills each 32-bit lane with `w0` in the low half and `w1` in the high half. The casts through
// `uint16_t` stop a negative `w0` from spreading its sign bits over `w1`: -1 must become
// 0x0000FFFF.
inline __m128i WeightPair(int16_t w0, int16_t w1) {
  return _mm_set1_epi32(
      static_cast<int32_t>(static_cast<uint16_t>(w0)) |
      static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(w1))
                           << 16));
}

// Reads exactly four bytes, so loading a row's last pixel touches nothing after it; `memcpy` also
// copes with any alignment.
inline __m128i LoadPixel(const uint8_t* p) {
  int32_t value;
  memcpy(&value, p, 4);
  return _mm_cvtsi32_si128(value);
}

// Rounds, shifts and clamps four pixels' channel sums to bytes, colour at
// most alpha, as `StorePixel` does.
inline __m128i PackPixels(__m128i p0, __m128i p1, __m128i p2, __m128i p3) {
  const __m128i round = _mm_set1_epi32(1 << (kShift - 1));
  p0 = _mm_srai_epi32(_mm_add_epi32(p0, round), kShift);
  p1 = _mm_srai_epi32(_mm_add_epi32(p1, round), kShift);
  p2 = _mm_srai_epi32(_mm_add_epi32(p2, round), kShift);
  p3 = _mm_srai_epi32(_mm_add_epi32(p3, round), kShift);
  // The two saturating packs do the clamping: first to signed 16 bits, then to 0..255.
  const __m128i bytes =
      _mm_packus_epi16(_mm_packs_epi32(p0, p1), _mm_packs_epi32(p2, p3));
  // Spreads each alpha over its whole pixel for the bytewise minimum: 0x000000A0 becomes
  // 0x0000A0A0, then 0xA0A0A0A0.
  __m128i alpha = _mm_srli_epi32(bytes, 24);
  alpha = _mm_or_si128(alpha, _mm_slli_epi32(alpha, 8));
  alpha = _mm_or_si128(alpha, _mm_slli_epi32(alpha, 16));
  return _mm_min_epu8(bytes, alpha);
}

// Adds up one output pixel's weighted taps two at a time; with 5 taps, the last is paired with a
// zero pixel and weight, so nothing past the taps is read.
inline __m128i SumTaps(const uint8_t* p, const int16_t* w, int count) {
  __m128i acc = _mm_setzero_si128();
  int k = 0;
  for (; k + 1 < count; k += 2, p += 8) {
    acc = _mm_add_epi32(acc, MultiplyPairs(LoadPixel(p), LoadPixel(p + 4),
                                           WeightPair(w[k], w[k + 1])));
  }
  if (k < count) {
    acc = _mm_add_epi32(acc, MultiplyPairs(LoadPixel(p), _mm_setzero_si128(),
                                           WeightPair(w[k], 0)));
  }
  return acc;
}

void ResizeRow(const uint8_t* src, uint8_t* dst, const Contributions& c) {
  const size_t outputs = c.first.size();
  size_t i = 0;
  for (; i + 4 <= outputs; i += 4) {
    __m128i sums[4];
    for (size_t j = 0; j < 4; ++j) {
      sums[j] = SumTaps(src + c.first[i + j] * 4,
                        c.weights.data() + c.offset[i + j], c.count[i + j]);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i * 4),
                     PackPixels(sums[0], sums[1], sums[2], sums[3]));
  }
  for (; i < outputs; ++i) {
    alignas(16) int32_t acc[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(acc),
                    SumTaps(src + c.first[i] * 4,
                            c.weights.data() + c.offset[i], c.count[i]));
    StorePixel(dst + i * 4, acc);
  }
}

// One output row from `count` rows of `length` bytes and their weights.
void ResizeColumn(const uint8_t* const* rows,
                  const int16_t* w,
                  int count,
                  size_t length,
                  int32_t* acc,
                  uint8_t* out) {
  const __m128i zero = _mm_setzero_si128();
  size_t x = 0;
  for (; x + 16 <= length; x += 16) {
    __m128i sums[4] = {zero, zero, zero, zero};
    for (int k = 0; k < count; k += 2) {
      const __m128i a =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k] + x));
      const __m128i b =
          k + 1 < count ? _mm_loadu_si128(
                              reinterpret_cast<const __m128i*>(rows[k + 1] + x))
                        : zero;
      const __m128i weights = WeightPair(w[k], k + 1 < count ? w[k + 1] : 0);
      // Two rounds of unpacking split the 16 bytes into pixels 0 to 3, so `sums[n]` belongs to
      // pixel n.
      const __m128i lo = _mm_unpacklo_epi8(a, b);
      const __m128i hi = _mm_unpackhi_epi8(a, b);
      sums[0] = _mm_add_epi32(
          sums[0], _mm_madd_epi16(_mm_unpacklo_epi8(lo, zero), weights));
      sums[1] = _mm_add_epi32(
          sums[1], _mm_madd_epi16(_mm_unpackhi_epi8(lo, zero), weights));
      sums[2] = _mm_add_epi32(
          sums[2], _mm_madd_epi16(_mm_unpacklo_epi8(hi, zero), weights));
      sums[3] = _mm_add_epi32(
          sums[3], _mm_madd_epi16(_mm_unpackhi_epi8(hi, zero), weights));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                     PackPixels(sums[0], sums[1], sums[2], sums[3]));
  }
  if (x == length) {
    return;
  }
  // Fewer than 16 bytes remain. Only this tail uses `acc`, which is indexed by byte position and
  // so needs `length` entries.
  std::fill(acc + x, acc + length, 0);
  for (int k = 0; k < count; ++k) {
    for (size_t i = x; i < length; ++i) {
      acc[i] += rows[k][i] * w[k];
    }
  }
  for (; x < length; x += 4) {
    StorePixel(out + x, acc + x);
  }
}
#else
void ResizeRow(const uint8_t* src, uint8_t* dst, const Contributions& c) {
  const size_t outputs = c.first.size();
  for (size_t i = 0; i < outputs; ++i) {
    int32_t acc[4] = {0, 0, 0, 0};
    const uint8_t* p = src + c.first[i] * 4;
    const int16_t* w = c.weights.data() + c.offset[i];
    for (int k = 0; k < c.count[i]; ++k, p += 4) {
      acc[0] += p[0] * w[k];
      acc[1] += p[1] * w[k];
      acc[2] += p[2] * w[k];
      acc[3] += p[3] * w[k];
    }
    StorePixel(dst + i * 4, acc);
  }
}

// Adds one source row after another across the full width and rounds only after the last, so no
// precision is lost between taps. `length` must be a multiple of 4.
void ResizeColumn(const uint8_t* const* rows,
                  const int16_t* w,
                  int count,
                  size_t length,
                  int32_t* acc,
                  uint8_t* out) {
  std::fill(acc, acc + length, 0);
  for (int k = 0; k < count; ++k) {
    const uint8_t* row = rows[k];
    const int32_t weight = w[k];
    for (size_t x = 0; x < length; ++x) {
      acc[x] += row[x] * weight;
    }
  }
  for (size_t x = 0; x < length; x += 4) {
    StorePixel(out + x, acc + x);
  }
}
#endif

}  // namespace

// static
SkBitmap ImageOperations::Resize(const SkBitmap& source,
                                 ResizeMethod method,
                                 int dest_width,
                                 int dest_height) {
  SkBitmap result;
  if (source.drawsNothing() || dest_width <= 0 || dest_height <= 0) {
    return result;
  }
  // Every output pixel is written.
  if (!result.setInfo(
          SkImageInfo::MakeN32(dest_width, dest_height, source.alphaType())) ||
      !result.tryAllocPixelsUninitialized()) {
    return SkBitmap();
  }
  const FilterShape shape = ShapeFor(method);
  const Contributions horizontal =
      ComputeContributions(source.width(), dest_width, shape);
  const Contributions vertical =
      ComputeContributions(source.height(), dest_height, shape);

  // Rows are resized horizontally once each, as the vertical pass first
  // needs them, into a ring that holds the rows one output row reads.
  const size_t row_length = static_cast<size_t>(dest_width) * 4;
  // An output's rows are consecutive and number at most `ring_rows`, so no two share a slot; with
  // 4 slots, rows 3 to 6 land in 3, 0, 1 and 2.
  const int ring_rows =
      *std::max_element(vertical.count.begin(), vertical.count.end());
  std::unique_ptr<uint8_t[]> ring(
      new (std::nothrow) uint8_t[static_cast<size_t>(ring_rows) * row_length]);
  std::unique_ptr<int32_t[]> acc(new (std::nothrow) int32_t[row_length]);
  std::vector<const uint8_t*> rows(static_cast<size_t>(ring_rows));
  if (!ring || !acc) {
    return SkBitmap();
  }
  auto slot = [&](int row) {
    return ring.get() + static_cast<size_t>(row % ring_rows) * row_length;
  };
  int rows_done = vertical.first[0];
  const auto* src = static_cast<const uint8_t*>(source.getPixels());
  auto* dst = static_cast<uint8_t*>(result.getPixels());
  for (int y = 0; y < dest_height; ++y) {
    const int first = vertical.first[y];
    const int last = first + vertical.count[y];
    rows_done = std::max(rows_done, first);
    // Neither `first` nor `last` decreases from one output to the next, so a row still in the ring
    // needs no second pass and an overwritten one is not asked for again.
    for (; rows_done < last; ++rows_done) {
      ResizeRow(src + rows_done * source.rowBytes(), slot(rows_done),
                horizontal);
    }
    for (int k = 0; k < vertical.count[y]; ++k) {
      rows[k] = slot(first + k);
    }
    ResizeColumn(rows.data(), vertical.weights.data() + vertical.offset[y],
                 vertical.count[y], row_length, acc.get(),
                 dst + y * result.rowBytes());
  }
  return result;
}

}  // namespace skia
