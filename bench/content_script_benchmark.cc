// A loopback page's load until its DOM is ready with one extension content
// script changing it, against the same change by a preload script, both in
// one run of one application on a fresh user-data directory. Prints each
// time and the ratio to the baseline (the aim is within 1.2).

#include <stdio.h>

#include <map>
#include <string>

#include "bench/ratio_reporter.h"

int main(int /*argc*/, char** argv) {
  std::string self = argv[0];
  const std::string vireo = self.substr(0, self.rfind('/')) + "/../vireo";
  std::map<std::string, double> times =
      vireo::bench::RunTimedApp(vireo, "content_script");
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
