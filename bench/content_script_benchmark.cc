// A loopback page's load until its DOM is ready with one extension content
// script changing it, against the same change by a preload script, both in
// one run of one application on a fresh user-data directory. Prints each
// time and the ratio to the baseline (the aim is within 1.2).

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "bench/ratio_reporter.h"

int main(int /*argc*/, char** argv) {
  std::string self = argv[0];
  const std::string vireo = self.substr(0, self.rfind('/')) + "/../vireo";
  std::string pattern =
      (std::filesystem::temp_directory_path() / "vireo-content-bench-XXXXXX")
          .string();
  const char* folder = mkdtemp(pattern.data());
  if (!folder) {
    printf("no user-data directory\n");
    return 1;
  }
  const std::string command = vireo + " --user-data-dir=" + folder +
                              " " VIREO_BENCH_SOURCE_DIR
                              "/bench/apps/content_script";
  std::map<std::string, double> times = vireo::bench::ReadNamedTimes(command);
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  auto time = times.find("content-script-dom-ready");
  auto base = times.find("preload-script-dom-ready");
  if (time == times.end() || base == times.end() || time->second <= 0 ||
      base->second <= 0) {
    printf("the content-script application did not run or change the page\n");
    return 1;
  }
  for (const auto& [name, ms] : times) {
    printf("%-32s %10.3f ms\n", name.c_str(), ms);
  }
  printf("ratio content-script-dom-ready / preload-script-dom-ready: %.2f\n",
         time->second / base->second);
  return 0;
}
