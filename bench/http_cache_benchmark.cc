// A 1 MiB resource through the net module, in one run of one application
// against a server in a separate script-runtime process: answered by a
// persistent session's HTTP cache against the same loads from the server.
// Prints each time and the ratio to its baseline (aim: 0.5 or less).

#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bench/ratio_reporter.h"

int main(int /*argc*/, char** argv) {
  std::string self = argv[0];
  const std::string vireo = self.substr(0, self.rfind('/')) + "/../vireo";
  std::map<std::string, double> times =
      ::vireo::bench::RunTimedApp(vireo, "http_cache");
  if (times.empty()) {
    printf("the cache application did not run\n");
    return 1;
  }
  for (const auto& [name, ms] : times) {
    printf("%-16s %12.3f ms\n", name.c_str(), ms);
  }
  const std::vector<std::pair<std::string, std::string>> pairs = {
      {"cache-hit", "server-load"},
  };
  for (const auto& [name, baseline] : pairs) {
    auto time = times.find(name);
    auto base = times.find(baseline);
    if (time != times.end() && base != times.end() && base->second > 0) {
      printf("ratio %s / %s: %.2f\n", name.c_str(), baseline.c_str(),
             time->second / base->second);
    }
  }
  return 0;
}
