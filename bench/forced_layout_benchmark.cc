// Forced layouts on a page in the manner of the common CSS frameworks
// (about 3,000 elements, theme values as custom properties read through
// var(), transitions on the interactive pieces): 1,000 reads of
// `offsetHeight` with no change between them, and 200 cycles of a class
// change followed by a `getBoundingClientRect()` read. Both timed inside
// the page, once, in a hidden window of an application and in headless
// Chromium running the same page file; prints each time and the ratios.
// Then, in the application alone, the time per frame of frames that change
// a class, paint the page and read a box. Last, 100 class-change-then-read
// cycles on 300 cards: in the document, as shadow trees each with its own
// sheet, and as trees sharing one adopted sheet, beside Chromium's.

#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <string>

#include "bench/ratio_reporter.h"

namespace {

constexpr char kPage[] =
    VIREO_BENCH_SOURCE_DIR "/bench/apps/forced_layout/pages/forced.html";
constexpr char kShadowPage[] =
    VIREO_BENCH_SOURCE_DIR "/bench/apps/forced_layout/pages/shadow.html";
constexpr const char* kShadowKinds[] = {"none", "own", "adopted"};

// Runs `command`; its standard output, empty when it failed.
std::string Output(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    return out;
  }
  char buffer[4096];
  while (size_t read = fread(buffer, 1, sizeof buffer, pipe)) {
    out.append(buffer, read);
  }
  return pclose(pipe) == 0 ? out : std::string();
}

// The title headless Chromium left `url` with; empty when it did not run.
std::string ChromiumTitle(const std::string& url) {
  std::string folder =
      (std::filesystem::temp_directory_path() / "vireo-forced-layout-XXXXXX")
          .string();
  if (!mkdtemp(folder.data())) {
    return std::string();
  }
  const std::string dom =
      Output(std::string("chromium --headless --no-sandbox --disable-gpu "
                         "--no-first-run --user-data-dir=") +
             folder + " --dump-dom '" + url + "' 2>/dev/null");
  std::filesystem::remove_all(folder);
  const size_t at = dom.find("<title>");
  const size_t end = dom.find("</title>");
  if (at == std::string::npos || end == std::string::npos || end < at) {
    return std::string();
  }
  return dom.substr(at + 7, end - at - 7);
}

// The page's "reads <ms> cycles <ms>" title as Chromium left it; false
// when Chromium is missing or did not run the page.
bool ChromiumTimes(double* reads, double* cycles, std::string* why) {
  if (system("command -v chromium >/dev/null 2>&1") != 0) {
    *why = "no chromium (bench/setup-chromium installs it)";
    return false;
  }
  const std::string title = ChromiumTitle(std::string("file://") + kPage);
  if (sscanf(title.c_str(), "reads %lf cycles %lf", reads, cycles) != 2) {
    *why = "chromium did not run the page";
    return false;
  }
  return true;
}

}  // namespace

int main(int /*argc*/, char** argv) {
  const std::string self = argv[0];
  const std::string vireo = self.substr(0, self.rfind('/')) + "/../vireo";
  std::map<std::string, double> times =
      vireo::bench::RunTimedApp(vireo, "forced_layout");
  auto reads = times.find("reads");
  auto cycles = times.find("cycles");
  if (reads == times.end() || cycles == times.end() || reads->second < 0 ||
      cycles->second < 0) {
    printf("forced layout: the application did not run the page\n");
    return 1;
  }
  printf("%-40s %12.3f ms\n", "1000 reads, no change (vireo)", reads->second);
  printf("%-40s %12.3f ms\n", "200 write-then-read cycles (vireo)",
         cycles->second);
  auto frames = times.find("frames");
  if (frames != times.end() && frames->second >= 0) {
    printf("%-40s %12.3f ms\n", "change, paint, read: per frame (vireo)",
           frames->second);
  }
  for (const char* kind : kShadowKinds) {
    auto shadow = times.find(std::string("shadow-") + kind);
    if (shadow != times.end() && shadow->second >= 0) {
      printf(
          "%-40s %12.3f ms\n",
          (std::string("100 cycles, 300 cards, ") + kind + " (vireo)").c_str(),
          shadow->second);
    }
  }
  double chromium_reads = 0;
  double chromium_cycles = 0;
  std::string why;
  if (!ChromiumTimes(&chromium_reads, &chromium_cycles, &why)) {
    printf("ratios to headless Chromium: the baseline is missing: %s\n",
           why.c_str());
    return 0;
  }
  printf("%-40s %12.3f ms\n", "1000 reads, no change (chromium)",
         chromium_reads);
  printf("%-40s %12.3f ms\n", "200 write-then-read cycles (chromium)",
         chromium_cycles);
  // Chromium's reads can round to 0 ms: a floor of its clock's step.
  const double floor = 0.1;
  printf("ratio reads / chromium reads: %.2f\n",
         reads->second / (chromium_reads > floor ? chromium_reads : floor));
  printf("ratio cycles / chromium cycles: %.2f\n",
         cycles->second / (chromium_cycles > floor ? chromium_cycles : floor));
  for (const char* kind : kShadowKinds) {
    auto shadow = times.find(std::string("shadow-") + kind);
    if (shadow == times.end() || shadow->second < 0) {
      continue;
    }
    double chromium = -1;
    const std::string title =
        ChromiumTitle(std::string("file://") + kShadowPage + "?" + kind);
    if (sscanf(title.c_str(), "%*s %lf", &chromium) == 1) {
      printf("%-40s %12.3f ms\n",
             (std::string("100 cycles, 300 cards, ") + kind + " (chromium)")
                 .c_str(),
             chromium);
      printf("ratio shadow %s / chromium: %.2f\n", kind,
             shadow->second / (chromium > floor ? chromium : floor));
    }
  }
  return 0;
}
