#include "platform/skia/image_operations.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace skia {
namespace {

// Weights are fixed point with this many fraction bits.
constexpr int kShift = 14;
constexpr int kOne = 1 << kShift;

struct FilterShape {
  double radius;  // In source pixels at scale 1.
  double (*evaluate)(double x);
};

double Triangle(double x) {
  x = std::fabs(x);
  return x < 1.0 ? 1.0 - x : 0.0;
}

double Sinc(double x) {
  if (x == 0.0) {
    return 1.0;
  }
  const double px = std::numbers::pi * x;
  return std::sin(px) / px;
}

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
    const double center = (i + 0.5) / scale - 0.5;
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
  if (!result.tryAllocPixels(
          SkImageInfo::MakeN32(dest_width, dest_height, source.alphaType()))) {
    return SkBitmap();
  }
  const FilterShape shape = ShapeFor(method);
  const Contributions horizontal =
      ComputeContributions(source.width(), dest_width, shape);
  const Contributions vertical =
      ComputeContributions(source.height(), dest_height, shape);

  // Rows are resized horizontally once each, as the vertical pass first
  // needs them, then kept for the outputs that share them.
  const size_t row_length = static_cast<size_t>(dest_width) * 4;
  std::vector<uint8_t> rows(static_cast<size_t>(source.height()) * row_length);
  int rows_done = 0;
  const auto* src = static_cast<const uint8_t*>(source.getPixels());
  auto* dst = static_cast<uint8_t*>(result.getPixels());
  std::vector<int32_t> acc(row_length);
  for (int y = 0; y < dest_height; ++y) {
    const int last = vertical.first[y] + vertical.count[y];
    for (; rows_done < last; ++rows_done) {
      ResizeRow(src + rows_done * source.rowBytes(),
                rows.data() + rows_done * row_length, horizontal);
    }
    std::fill(acc.begin(), acc.end(), 0);
    const int16_t* w = vertical.weights.data() + vertical.offset[y];
    for (int k = 0; k < vertical.count[y]; ++k) {
      const uint8_t* row = rows.data() + (vertical.first[y] + k) * row_length;
      const int32_t weight = w[k];
      for (size_t x = 0; x < row_length; ++x) {
        acc[x] += row[x] * weight;
      }
    }
    uint8_t* out = dst + y * result.rowBytes();
    for (int x = 0; x < dest_width; ++x) {
      StorePixel(out + x * 4, acc.data() + x * 4);
    }
  }
  return result;
}

}  // namespace skia
