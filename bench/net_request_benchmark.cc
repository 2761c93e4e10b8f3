// Script-driven HTTP requests, in one run of one application against a
// server in a separate script-runtime process: 2,000 small requests one
// after another and 32 at a time, and a 100 MiB download, through the net
// module's URL loader against the same through Node's http client with
// keep-alive, and the serial requests against curl's (the floor). Prints
// each time and each ratio to its baseline.

#include <stdio.h>
#include <stdlib.h>

#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// The application's "<name> <milliseconds>" lines; empty when it failed.
std::map<std::string, double> RunRequestApp(const std::string& vireo) {
  std::map<std::string, double> times;
  // The loads stay on this machine whatever the environment says.
  const std::string command =
      "env -u http_proxy -u https_proxy -u all_proxy -u HTTP_PROXY "
      "-u HTTPS_PROXY -u ALL_PROXY " +
      vireo + " " VIREO_BENCH_SOURCE_DIR "/bench/apps/net_request";
  FILE* out = popen(command.c_str(), "r");
  if (!out) {
    return times;
  }
  char line[256];
  while (fgets(line, sizeof(line), out)) {
    std::istringstream fields(line);
    std::string name;
    double ms = 0;
    if (fields >> name >> ms) {
      times[name] = ms;
    }
  }
  if (pclose(out) != 0) {
    times.clear();
  }
  return times;
}

}  // namespace

int main(int /*argc*/, char** argv) {
  std::string self = argv[0];
  const std::string vireo = self.substr(0, self.rfind('/')) + "/../vireo";
  std::map<std::string, double> times = RunRequestApp(vireo);
  if (times.empty()) {
    printf("the request application did not run\n");
    return 1;
  }
  for (const auto& [name, ms] : times) {
    printf("%-16s %12.3f ms\n", name.c_str(), ms);
  }
  const std::vector<std::pair<std::string, std::string>> pairs = {
      {"net-serial", "http-serial"},
      {"net-parallel", "http-parallel"},
      {"net-download", "http-download"},
      {"net-serial", "curl-serial"},
  };
  for (const auto& [name, baseline] : pairs) {
    auto time = times.find(name);
    auto base = times.find(baseline);
    if (time != times.end() && base != times.end() && base->second > 0) {
      printf("ratio %s / %s: %.2f%s\n", name.c_str(), baseline.c_str(),
             time->second / base->second,
             baseline == "curl-serial" ? " (goal: within 1.50)" : "");
    } else if (baseline == "curl-serial") {
      printf("ratio %s / %s: not measured (curl did not run)\n", name.c_str(),
             baseline.c_str());
    }
  }
  return 0;
}
