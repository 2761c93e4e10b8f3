// A file's thumbnail through the shell's thumbnail cache (a 2048 x 2048
// PNG decoded and scaled to 256 with good quality, handed over as a shared
// bitmap and an icon) against Pillow decoding and scaling the same file,
// in the same run. Both report the best of several single runs.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/base/win/scoped_com_initializer.h"
#include "platform/skia/sk_bitmap.h"
#include "platform/ui/base/win/shell_thumbnail_cache.h"
#include "platform/ui/gfx/codec/png_codec.h"
#include "platform/ui/gfx/icon_util.h"
#include "platform/win/file_operation.h"
#include "platform/win/icon.h"

namespace {

// Times the shell's thumbnail path on one generated image and sets it beside Pillow's time for the
// same file. main writes the image first, because both sides read it through g_png, then runs
// Pillow as a child process and hands its time to the reporter before the registered benchmark
// starts. Without a Pillow time the benchmark still runs, but no ratio can be formed. The
// temporary folder is removed once both are done.
constexpr int kEdge = 2048;
constexpr int kThumbnail = 256;
constexpr int kRuns = 10;

std::string g_folder;
std::string g_png;

// Needs at least one time, since the iterator from min_element is dereferenced unchecked.
double Fastest(const std::vector<double>& times) {
  return *std::min_element(times.begin(), times.end());
}

bool WriteInput() {
  // In the system's temporary folder (TMPDIR when set).
  std::string folder_template =
      (std::filesystem::temp_directory_path() / "vireo-thumbnail-bench-XXXXXX")
          .string();
  // mkdtemp fills in the Xs in place and returns a pointer into folder_template, so g_folder takes
  // a copy that outlives this function.
  char* folder = mkdtemp(folder_template.data());
  if (!folder) {
    return false;
  }
  g_folder = folder;
  g_png = g_folder + "/source.png";
  SkBitmap bitmap;
  bitmap.tryAllocN32Pixels(kEdge, kEdge, /*is_opaque=*/true);
  // The fixed seed gives the same pixels in each run. n is 0 to 15: the first step takes 12345 to
  // 87628868 modulo 2^32, whose bits 24 to 27 are 5, so pixel (0, 0) becomes 0xFF050505.
  uint32_t noise = 12345;
  for (int y = 0; y < kEdge; ++y) {
    for (int x = 0; x < kEdge; ++x) {
      noise = noise * 1664525u + 1013904223u;
      const uint32_t n = (noise >> 24) & 0x0F;
      *bitmap.getAddr32(x, y) = 0xFF000000u | (((x ^ y) * 7 + n) & 0xFF) << 16 |
                                ((y / 8 + n) & 0xFF) << 8 |
                                ((x / 8 + n) & 0xFF);
    }
  }
  std::vector<uint8_t> png;
  if (!gfx::PNGCodec::EncodeBGRASkBitmap(bitmap, false, &png)) {
    return false;
  }
  std::ofstream out(g_png, std::ios::binary);
  out.write(reinterpret_cast<const char*>(png.data()),
            static_cast<std::streamsize>(png.size()));
  return static_cast<bool>(out);
}

// The steps of the native image module's thumbnail, without the script.
SkBitmap Thumbnail(const std::u16string& path) {
  SkBitmap result;
  IShellItem* item = nullptr;
  if (FAILED(SHCreateItemFromParsingName(path.c_str(), nullptr, &item))) {
    return result;
  }
  IThumbnailCache* cache = nullptr;
  ISharedBitmap* shared = nullptr;
  HBITMAP bitmap = nullptr;
  if (SUCCEEDED(
          CoCreateInstance(CLSID_LocalThumbnailCache, nullptr, 3, &cache)) &&
      SUCCEEDED(cache->GetThumbnail(item, kThumbnail, 0x10040, &shared, nullptr,
                                    nullptr)) &&
      SUCCEEDED(shared->GetSharedBitmap(&bitmap))) {
    // The bitmap belongs to shared, so the icon is made and converted before shared is released
    // below.
    ICONINFO info{TRUE, 0, 0, bitmap, bitmap};
    HICON icon = CreateIconIndirect(&info);
    result = IconUtil::CreateSkBitmapFromHICON(icon);
    DestroyIcon(icon);
  }
  // Failed steps arrive here too; a pointer that is still null has nothing to release.
  if (shared) {
    shared->Release();
  }
  if (cache) {
    cache->Release();
  }
  item->Release();
  return result;
}

void BM_ShellThumbnail(benchmark::State& state) {
  // Keeps COM initialized on this thread for the whole loop; Thumbnail releases its interfaces
  // before it returns.
  base::win::ScopedCOMInitializer com;
  const std::u16string path = base::UTF8ToUTF16(g_png);
  for (auto _ : state) {
    SkBitmap thumbnail = Thumbnail(path);
    if (thumbnail.width() != kThumbnail) {
      state.SkipWithError("no thumbnail");
    }
    benchmark::DoNotOptimize(thumbnail.getPixels());
  }
}
// One iteration per repetition makes each of the ten times a single run, so "min" is the fastest
// run and not the fastest average.
BENCHMARK(BM_ShellThumbnail)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(kRuns)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("min", &Fastest);

// Returns the milliseconds the script prints, or -1 when it cannot be started or its output does
// not parse. It gets the same kRuns as the benchmark, so both sides pick from equally many runs.
double RunPillow() {
  const char* python = getenv("VIREO_BENCH_PYTHON");
  const std::string command =
      std::string(python ? python : "/usr/bin/python3") +
      " " VIREO_BENCH_SOURCE_DIR "/bench/thumbnail_pillow_baseline.py " +
      g_png + " " + std::to_string(kThumbnail) + " " + std::to_string(kRuns);
  FILE* pipe = popen(command.c_str(), "r");
  double ms = -1;
  if (pipe) {
    char name[32];
    if (fscanf(pipe, "%31s %lf", name, &ms) != 2) {
      ms = -1;
    }
    pclose(pipe);
  }
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  if (!WriteInput()) {
    fprintf(stderr, "could not write the benchmark's input file\n");
    return 1;
  }
  const double pillow_ms = RunPillow();
  benchmark::Initialize(&argc, argv);
  vireo::bench::RatioReporter reporter(vireo::bench::RatioReporter::Pairs{
      {"BM_ShellThumbnail", "Pillow thumbnail"}});
  if (pillow_ms >= 0) {
    printf("Pillow thumbnail %10.2f ms\n", pillow_ms);
    reporter.AddExternalTime("Pillow thumbnail", pillow_ms);
  } else {
    fprintf(stderr, "Pillow did not run: no ratio (make bench installs it)\n");
  }
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // rmdir removes only an empty folder, so the file goes first.
  unlink(g_png.c_str());
  rmdir(g_folder.c_str());
  return 0;
}
