// PNG decode and a best-quality resize of a large image through the native
// image stack (the PNG codec and the resampler), against the same work done
// directly: libpng's simplified reader and a plain separable three-lobe
// Lanczos resampler.

#include <benchmark/benchmark.h>
#include <png.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "bench/ratio_reporter.h"
#include "platform/skia/image_operations.h"
#include "platform/skia/sk_bitmap.h"
#include "platform/ui/gfx/codec/png_codec.h"

namespace {

constexpr int kWidth = 2048;
constexpr int kHeight = 1536;
constexpr int kTargetWidth = 1024;
constexpr int kTargetHeight = 768;

// An opaque image with gradients and a pattern, so the encoder cannot
// shrink it to nothing.
const std::vector<uint8_t>& SourcePng() {
  static const std::vector<uint8_t> png = [] {
    SkBitmap bitmap;
    bitmap.tryAllocN32Pixels(kWidth, kHeight, /*isOpaque=*/true);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const uint32_t b = (x * 255 / kWidth) & 0xFF;
        const uint32_t g = (y * 255 / kHeight) & 0xFF;
        const uint32_t r = ((x ^ y) * 7) & 0xFF;
        *bitmap.getAddr32(x, y) = 0xFF000000u | r << 16 | g << 8 | b;
      }
    }
    std::vector<uint8_t> encoded;
    gfx::PNGCodec::EncodeBGRASkBitmap(bitmap, false, &encoded);
    return encoded;
  }();
  return png;
}

double Lanczos3(double x) {
  if (x == 0) {
    return 1;
  }
  if (x <= -3 || x >= 3) {
    return 0;
  }
  const double pi_x = M_PI * x;
  return 3 * std::sin(pi_x) * std::sin(pi_x / 3) / (pi_x * pi_x);
}

// One pass along one axis: `count` lines of `in_size` pixels of 4 bytes,
// `in_step`/`out_step` bytes apart within a line and `line_step` bytes
// between lines.
void ResampleAxis(const uint8_t* in,
                  uint8_t* out,
                  int in_size,
                  int out_size,
                  int count,
                  size_t in_step,
                  size_t out_step,
                  size_t in_line,
                  size_t out_line) {
  const double scale = static_cast<double>(in_size) / out_size;
  const double support = 3 * scale;
  for (int o = 0; o < out_size; ++o) {
    const double center = (o + 0.5) * scale;
    const int first = std::max(0, static_cast<int>(center - support));
    const int last = std::min(in_size - 1, static_cast<int>(center + support));
    std::vector<double> weights;
    double total = 0;
    for (int i = first; i <= last; ++i) {
      weights.push_back(Lanczos3((i + 0.5 - center) / scale));
      total += weights.back();
    }
    for (int line = 0; line < count; ++line) {
      double sums[4] = {};
      for (int i = first; i <= last; ++i) {
        const uint8_t* pixel = in + line * in_line + i * in_step;
        for (int c = 0; c < 4; ++c) {
          sums[c] += weights[i - first] * pixel[c];
        }
      }
      uint8_t* target = out + line * out_line + o * out_step;
      for (int c = 0; c < 4; ++c) {
        target[c] = static_cast<uint8_t>(
            std::clamp(std::lround(sums[c] / total), 0L, 255L));
      }
    }
  }
}

void BM_NativeImagePngDecodeAndResize(benchmark::State& state) {
  const std::vector<uint8_t>& png = SourcePng();
  for (auto _ : state) {
    SkBitmap decoded = gfx::PNGCodec::Decode(png);
    SkBitmap resized = skia::ImageOperations::Resize(
        decoded, skia::ImageOperations::RESIZE_BEST, kTargetWidth,
        kTargetHeight);
    benchmark::DoNotOptimize(resized.getPixels());
  }
}
BENCHMARK(BM_NativeImagePngDecodeAndResize)->Unit(benchmark::kMillisecond);

void BM_LibpngAndReferenceResampler(benchmark::State& state) {
  const std::vector<uint8_t>& png = SourcePng();
  for (auto _ : state) {
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    png_image_begin_read_from_memory(&image, png.data(), png.size());
    image.format = PNG_FORMAT_BGRA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
    const int width = static_cast<int>(image.width);
    const int height = static_cast<int>(image.height);
    std::vector<uint8_t> rows(static_cast<size_t>(kTargetWidth) * height * 4);
    ResampleAxis(pixels.data(), rows.data(), width, kTargetWidth, height, 4, 4,
                 static_cast<size_t>(width) * 4,
                 static_cast<size_t>(kTargetWidth) * 4);
    std::vector<uint8_t> out(static_cast<size_t>(kTargetWidth) * kTargetHeight *
                             4);
    ResampleAxis(rows.data(), out.data(), height, kTargetHeight, kTargetWidth,
                 static_cast<size_t>(kTargetWidth) * 4,
                 static_cast<size_t>(kTargetWidth) * 4, 4, 4);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_LibpngAndReferenceResampler)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return vireo::bench::RunWithRatios(argc, argv,
                                     {"BM_LibpngAndReferenceResampler"});
}
