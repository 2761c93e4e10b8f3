// The developer-tools protocol through one client, in one run: serial
// evaluation round trips and a heap snapshot of a page of the runtime
// (over --remote-debugging-port) against plain Node 18 under its own
// inspector (--inspect), both holding the same objects.

#include <cstdio>
#include <map>
#include <string>

#include "bench/ratio_reporter.h"

int main(int /*argc*/, char** argv) {
  std::string self = argv[0];
  const std::string vireo = self.substr(0, self.rfind('/')) + "/../vireo";
  const std::map<std::string, double> app = vireo::bench::ReadNamedTimes(
      vireo + " " VIREO_BENCH_SOURCE_DIR
              "/bench/apps/devtools " VIREO_BENCH_NODE18
              " " VIREO_BENCH_LIBNODE_DIR);
  if (app.empty()) {
    printf("the developer-tools application did not run\n");
    return 1;
  }
  for (const auto& [name, ms] : app) {
    printf("%-24s %12.3f ms\n", name.c_str(), ms);
  }
  // Every time is measured by the application, against plain Node's.
  for (const char* measure : {"evaluate-2000", "heap-snapshot"}) {
    auto ours = app.find(std::string("vireo-") + measure);
    auto node = app.find(std::string("node-") + measure);
    if (ours == app.end() || node == app.end() || node->second <= 0) {
      printf("ratio vireo-%s / node-%s: not measured\n", measure, measure);
      continue;
    }
    printf("ratio vireo-%s / node-%s: %.2f\n", measure, measure,
           ours->second / node->second);
  }
  return 0;
}
