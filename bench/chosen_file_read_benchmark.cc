// A page reading a 64 MiB file its file input chose, whole, with
// `arrayBuffer()` against plain Node's `fs.readFile` of the same file, one
// run each in one run of one application. Prints each time and the ratio
// to the baseline.

#include <stdio.h>

#include <map>
#include <string>

#include "bench/ratio_reporter.h"

int main(int /*argc*/, char** argv) {
  std::string self = argv[0];
  const std::string vireo = self.substr(0, self.rfind('/')) + "/../vireo";
  std::map<std::string, double> times = vireo::bench::ReadNamedTimes(
      vireo + " " VIREO_BENCH_SOURCE_DIR "/bench/apps/chosen_file");
  auto time = times.find("page-read");
  auto base = times.find("node-read");
  if (time == times.end() || base == times.end() || base->second <= 0) {
    printf("the chosen-file application did not run\n");
    return 1;
  }
  for (const auto& [name, ms] : times) {
    printf("%-10s %12.3f ms\n", name.c_str(), ms);
  }
  printf("ratio page-read / node-read: %.2f\n", time->second / base->second);
  return 0;
}
