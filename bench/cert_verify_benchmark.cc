// Certificate judging: 200 https requests on new connections without TLS
// resumption, through the net module with a session procedure answering
// the network service's verdict, against the same without a procedure and
// against Node's https client checking the server's identity in script.
// Prints each time and each ratio to its baseline.

#include <stdio.h>
#include <stdlib.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bench/ratio_reporter.h"

namespace {

// The application's "<name> <milliseconds>" lines; empty when it failed.
std::map<std::string, double> RunVerifyApp(const std::string& vireo) {
  // The loads stay on this machine whatever the environment says.
  const std::string command =
      "env -u http_proxy -u https_proxy -u all_proxy -u HTTP_PROXY "
      "-u HTTPS_PROXY -u ALL_PROXY " +
      vireo + " " VIREO_BENCH_SOURCE_DIR "/bench/apps/cert_verify";
  return vireo::bench::ReadNamedTimes(command);
}

}  // namespace

int main(int /*argc*/, char** argv) {
  std::string self = argv[0];
  const std::string vireo = self.substr(0, self.rfind('/')) + "/../vireo";
  std::map<std::string, double> times = RunVerifyApp(vireo);
  if (times.empty()) {
    printf("the certificate application did not run\n");
    return 1;
  }
  for (const auto& [name, ms] : times) {
    printf("%-16s %12.3f ms\n", name.c_str(), ms);
  }
  const std::vector<std::pair<std::string, std::string>> pairs = {
      {"net-proc", "net-none"},
      {"net-proc", "node-https"},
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
