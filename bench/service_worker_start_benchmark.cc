// A stopped service worker's start for its scope until the start resolves,
// against a page's dedicated worker running the same script until its
// first message, both in one run of one application on a fresh user-data
// directory. Prints each time and the ratio to the baseline.

#include <stdio.h>

#include <map>
#include <string>

#include "bench/ratio_reporter.h"

int main(int /*argc*/, char** argv) {
  std::string self = argv[0];
  const std::string vireo = self.substr(0, self.rfind('/')) + "/../vireo";
  std::map<std::string, double> times =
      vireo::bench::RunTimedApp(vireo, "service_worker_start");
  auto time = times.find("service-worker-start");
  auto base = times.find("dedicated-worker-first-message");
  if (time == times.end() || base == times.end() || base->second <= 0) {
    printf("the service-worker application did not run\n");
    return 1;
  }
  for (const auto& [name, ms] : times) {
    printf("%-32s %10.3f ms\n", name.c_str(), ms);
  }
  printf("ratio service-worker-start / dedicated-worker-first-message: %.2f\n",
         time->second / base->second);
  return 0;
}
