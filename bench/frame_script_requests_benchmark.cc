// 10,000 scripts run in a page's main world through its frame object's
// script request, each awaited before the next, against Node's
// vm.runInContext running the same scripts in a script-runtime process, in
// one run of one application. Prints each time, each side's sum of results
// and the ratio (aim: 3 or less).

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "bench/ratio_reporter.h"

int main(int /*argc*/, char** argv) {
  std::string self = argv[0];
  const std::string vireo = self.substr(0, self.rfind('/')) + "/../vireo";
  std::string folder =
      (std::filesystem::temp_directory_path() / "vireo-scripts-bench-XXXXXX")
          .string();
  std::map<std::string, double> app;
  if (mkdtemp(folder.data())) {
    app = vireo::bench::ReadNamedTimes(vireo + " --user-data-dir=" + folder +
                                       " " VIREO_BENCH_SOURCE_DIR
                                       "/bench/apps/frame_script_requests");
    std::filesystem::remove_all(folder);
  }
  vireo::bench::RatioReporter reporter(vireo::bench::RatioReporter::Pairs{
      {"page-scripts", "vm-scripts"},
  });
  for (const auto& [name, value] : app) {
    if (name.ends_with("-sum")) {
      printf("%-20s %10.0f\n", name.c_str(), value);
      continue;
    }
    printf("%-20s %10.3f ms\n", name.c_str(), value);
    reporter.AddExternalTime(name, value);
  }
  if (app.empty()) {
    printf("the script application did not run\n");
  }
  fflush(stdout);
  reporter.Finalize();
  return app.empty() ? 1 : 0;
}
