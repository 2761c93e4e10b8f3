// The native-image path (file loading, resizing, PNG and JPEG encoding)
// against Pillow on the same files in the same run. The benchmark writes a
// 2048 x 1536 PNG and a JPEG of it, times the runtime's operations, runs a
// small Pillow script on the same files and prints the ratios.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "platform/base/files/file_path.h"
#include "platform/base/files/file_util.h"
#include "platform/skia/image_operations.h"
#include "platform/skia/sk_bitmap.h"
#include "platform/ui/gfx/codec/jpeg_codec.h"
#include "platform/ui/gfx/codec/png_codec.h"
#include "platform/ui/gfx/image.h"
#include "platform/ui/gfx/image_skia_operations.h"
#include "src/types/image/image_decoders.h"

namespace {

// Measures decoding, resizing and encoding of one generated picture and prints each result
// relative to Pillow's time for the same step. main writes the picture as PNG and JPEG, runs the
// Pillow script to its end, then hands its times to the reporter as external results before the
// native benchmarks start. The input paths are shared through g_inputs, so the files must exist
// before either side runs and may be removed only after the last benchmark. Without Pillow the
// native times are still measured.
constexpr int kWidth = 2048;
constexpr int kHeight = 1536;
constexpr int kTargetWidth = 1024;
constexpr int kTargetHeight = 768;
constexpr int kJpegQuality = 90;

// Each operation is timed as Pillow's script times it: single runs, the
// best of several (five for PNG encoding, ten for the rest), so that a busy
// machine shows in neither.
double Fastest(const std::vector<double>& times) {
  // Needs at least one time, which the fixed repetition counts below provide.
  return *std::min_element(times.begin(), times.end());
}

// One iteration per repetition makes every repetition a single run, and Fastest then picks the
// smallest of them. Each repetition calls the benchmark function afresh, so set-up before its loop
// is done again but not timed.
void TimedAsPillow(benchmark::internal::Benchmark* b, int runs) {
  b->Unit(benchmark::kMillisecond)
      ->Iterations(1)
      ->Repetitions(runs)
      ->ReportAggregatesOnly(true)
      ->ComputeStatistics("min", &Fastest);
}

void TenRuns(benchmark::internal::Benchmark* b) {
  TimedAsPillow(b, 10);
}

void FiveRuns(benchmark::internal::Benchmark* b) {
  TimedAsPillow(b, 5);
}

// Where the benchmark's input files live, removed at exit.
struct Inputs {
  std::string folder;
  std::string png;
  std::string jpeg;
};
Inputs g_inputs;

// An opaque image of gradients, a pattern and some noise, so that neither
// encoder finds it trivially small.
SkBitmap MakeSource() {
  SkBitmap bitmap;
  bitmap.tryAllocN32Pixels(kWidth, kHeight, /*is_opaque=*/true);
  // A fixed seed gives the same picture in every run. The generator relies on unsigned arithmetic
  // wrapping at 32 bits.
  uint32_t noise = 12345;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      noise = noise * 1664525u + 1013904223u;
      // Takes four bits from the top byte, a value from 0 to 15, since the low bits of such a
      // generator repeat after short periods.
      const uint32_t n = (noise >> 24) & 0x0F;
      // Blue rises from left to right: x = 1024 gives 127 plus the noise. Near the right edge the
      // sum can pass 255 and wraps, so x = 2047 with noise 5 gives 254 + 5 = 259, stored as 3.
      // Without the mask it would spill into green.
      const uint32_t b = ((x * 255 / kWidth) + n) & 0xFF;
      const uint32_t g = ((y * 255 / kHeight) + n) & 0xFF;
      // Wraps many times across the picture: x = 100, y = 0 without noise gives 700, stored as
      // 188.
      const uint32_t r = (((x ^ y) * 7) + n) & 0xFF;
      *bitmap.getAddr32(x, y) = 0xFF000000u | r << 16 | g << 8 | b;
    }
  }
  return bitmap;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

bool WriteInputs() {
  base::FilePath made;
  if (!base::CreateNewTempDirectory("vireo-image-bench", &made)) {
    return false;
  }
  g_inputs.folder = made.value();
  g_inputs.png = g_inputs.folder + "/source.png";
  g_inputs.jpeg = g_inputs.folder + "/source.jpg";
  const SkBitmap source = MakeSource();
  std::vector<uint8_t> png;
  std::vector<uint8_t> jpeg;
  // Both files are encoded from the same bitmap, so the JPEG has no intermediate step behind it.
  // The chain stops at the first failure.
  return gfx::PNGCodec::EncodeBGRASkBitmap(source, false, &png) &&
         gfx::JPEGCodec::Encode(source, kJpegQuality, &jpeg) &&
         WriteFile(g_inputs.png, png) && WriteFile(g_inputs.jpeg, jpeg);
}

// rmdir removes only an empty folder, so the files go first; another file added to WriteInputs has
// to be unlinked here too.
void RemoveInputs() {
  unlink(g_inputs.png.c_str());
  unlink(g_inputs.jpeg.c_str());
  rmdir(g_inputs.folder.c_str());
}

// As `nativeImage.createFromPath` loads a file.
gfx::ImageSkia LoadFile(const std::string& path) {
  gfx::ImageSkia image;
  vireo::LoadImageFileVariants(&image, base::FilePath(path));
  return image;
}

void BM_DecodePng(benchmark::State& state) {
  for (auto _ : state) {
    // Loading sits inside the loop, so reading the file counts as part of the decode time.
    gfx::ImageSkia image = LoadFile(g_inputs.png);
    benchmark::DoNotOptimize(image.bitmap());
  }
}
BENCHMARK(BM_DecodePng)->Apply(TenRuns);

void Resize(benchmark::State& state,
            skia::ImageOperations::ResizeMethod method) {
  // Decoded before the loop, which leaves only the scaling to be timed.
  const gfx::ImageSkia image = LoadFile(g_inputs.png);
  for (auto _ : state) {
    gfx::ImageSkia resized = gfx::ImageSkiaOperations::CreateResizedImage(
        image, method, gfx::Size(kTargetWidth, kTargetHeight));
    // Asking for the bitmap inside the loop also times any work put off until the pixels are
    // needed.
    benchmark::DoNotOptimize(resized.bitmap());
  }
}

void BM_ResizeBest(benchmark::State& state) {
  Resize(state, skia::ImageOperations::RESIZE_BEST);
}
BENCHMARK(BM_ResizeBest)->Apply(TenRuns);

void BM_ResizeGood(benchmark::State& state) {
  Resize(state, skia::ImageOperations::RESIZE_GOOD);
}
BENCHMARK(BM_ResizeGood)->Apply(TenRuns);

void BM_ToPng(benchmark::State& state) {
  // A new Image for each repetition, with one iteration each, means that no run can reuse the
  // bytes encoded by an earlier one. Raising the iteration count would ask the same Image again.
  const gfx::Image image(LoadFile(g_inputs.png));
  for (auto _ : state) {
    std::vector<uint8_t> png = image.As1xPNGBytes();
    benchmark::DoNotOptimize(png.data());
  }
}
BENCHMARK(BM_ToPng)->Apply(FiveRuns);

void BM_DecodeJpeg(benchmark::State& state) {
  for (auto _ : state) {
    gfx::ImageSkia image = LoadFile(g_inputs.jpeg);
    benchmark::DoNotOptimize(image.bitmap());
  }
}
BENCHMARK(BM_DecodeJpeg)->Apply(TenRuns);

void BM_ToJpeg(benchmark::State& state) {
  // Starts from the PNG, so the encoder is given pixels without JPEG losses.
  const gfx::Image image(LoadFile(g_inputs.png));
  for (auto _ : state) {
    std::vector<uint8_t> jpeg;
    gfx::JPEGCodec::Encode(image.AsBitmap(), kJpegQuality, &jpeg);
    benchmark::DoNotOptimize(jpeg.data());
  }
}
BENCHMARK(BM_ToJpeg)->Apply(TenRuns);

// Pillow's time in milliseconds per operation, or nothing when Pillow (or
// the interpreter) is missing.
std::map<std::string, double> RunPillow() {
  std::map<std::string, double> times;
  const char* python = getenv("VIREO_BENCH_PYTHON");
  // The script's arguments go by position: PNG, JPEG, target width, target height, quality.
  // Passing the constants keeps both sides on the same sizes and quality.
  const std::string command =
      std::string(python ? python : "/usr/bin/python3") + " " +
      VIREO_BENCH_SOURCE_DIR "/bench/image_pillow_baseline.py " + g_inputs.png +
      " " + g_inputs.jpeg + " " + std::to_string(kTargetWidth) + " " +
      std::to_string(kTargetHeight) + " " + std::to_string(kJpegQuality);
  // popen starts a shell, so it succeeds even when the interpreter is missing; the loop below then
  // reads nothing and the map stays empty.
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    return times;
  }
  char name[64];
  double ms = 0;
  // The width of 63 leaves room for the terminating null in name. A line such as "decode_png 41.5"
  // stores 41.5 under decode_png, and the first text that does not fit this form ends the loop.
  while (fscanf(pipe, "%63s %lf", name, &ms) == 2) {
    times[name] = ms;
  }
  pclose(pipe);
  return times;
}

}  // namespace

int main(int argc, char** argv) {
  if (!WriteInputs()) {
    fprintf(stderr, "could not write the benchmark's input files\n");
    return 1;
  }
  // Finishes before the native benchmarks start, so the two sides do not compete for the
  // processor.
  const std::map<std::string, double> pillow = RunPillow();
  if (pillow.empty()) {
    fprintf(stderr, "Pillow did not run: no ratios (make bench installs it)\n");
  }
  // Ties each benchmark to the name the script prints for the same operation; the two spellings
  // have to match for a ratio to be found.
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"BM_DecodePng", "decode_png"},   {"BM_ResizeBest", "resize_best"},
      {"BM_ResizeGood", "resize_good"}, {"BM_ToPng", "to_png"},
      {"BM_DecodeJpeg", "decode_jpeg"}, {"BM_ToJpeg", "to_jpeg"},
  };
  vireo::bench::RatioReporter::Pairs pairs;
  for (const auto& [native, baseline] : rows) {
    // The prefix has to equal the one given to AddExternalTime below, as in "Pillow decode_png".
    pairs.emplace_back(native, "Pillow " + baseline);
  }
  benchmark::Initialize(&argc, argv);
  vireo::bench::RatioReporter reporter(pairs);
  for (const auto& [name, ms] : pillow) {
    printf("Pillow %-12s %10.2f ms\n", name.c_str(), ms);
    reporter.AddExternalTime("Pillow " + name, ms);
  }
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // Waits until here because every benchmark loads its input from these files.
  RemoveInputs();
  return 0;
}
