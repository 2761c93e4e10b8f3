// A 100 MiB download into a file from a server in a separate
// script-runtime process, through the session's download manager against
// Node's http client piping the body into a file, one run each in one run
// of one application. Prints each time and the ratio to the baseline.

#include <stdio.h>
#include <stdlib.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bench/ratio_reporter.h"

namespace {

// The application's "<name> <milliseconds>" lines; empty when it failed.
std::map<std::string, double> RunDownloadApp(const std::string& vireo) {
  // The loads stay on this machine whatever the environment says.
  const std::string command =
      "env -u http_proxy -u https_proxy -u all_proxy -u HTTP_PROXY "
      "-u HTTPS_PROXY -u ALL_PROXY " +
      vireo + " " VIREO_BENCH_SOURCE_DIR "/bench/apps/download";
  return vireo::bench::ReadNamedTimes(command);
}

}  // namespace

int main(int /*argc*/, char** argv) {
  std::string self = argv[0];
  const std::string vireo = self.substr(0, self.rfind('/')) + "/../vireo";
  std::map<std::string, double> times = RunDownloadApp(vireo);
  auto time = times.find("manager-download");
  auto base = times.find("http-download");
  if (time == times.end() || base == times.end() || base->second <= 0) {
    printf("the download application did not run\n");
    return 1;
  }
  for (const auto& [name, ms] : times) {
    printf("%-18s %12.3f ms\n", name.c_str(), ms);
  }
  printf("ratio manager-download / http-download: %.2f\n",
         time->second / base->second);
  return 0;
}
