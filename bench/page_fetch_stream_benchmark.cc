// A 64 MiB answer fetched by a page and read through its body's stream
// (the body handed to the renderer piece by piece as it arrives), against
// plain Node's fetch reading the same answer from the same server, in one
// run. Prints each time and the ratio.

#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <string>

#include "bench/ratio_reporter.h"

int main(int /*argc*/, char** argv) {
  std::string self = argv[0];
  const std::string vireo = self.substr(0, self.rfind('/')) + "/../vireo";
  // Plain Node 18 where the benchmark set-up unpacked it, else PATH's.
  const bool node18 = std::filesystem::exists(VIREO_BENCH_NODE18);
  setenv("VIREO_BENCH_PLAIN_NODE", node18 ? VIREO_BENCH_NODE18 : "node", 1);
  if (node18) {
    setenv("VIREO_BENCH_PLAIN_NODE_LIBS", VIREO_BENCH_LIBNODE_DIR, 1);
  }
  const std::map<std::string, double> times =
      vireo::bench::RunTimedApp(vireo, "page_fetch_stream");
  if (times.empty()) {
    printf("the fetch application did not run\n");
    return 1;
  }
  printf("plain node: %s\n", node18 ? "Node 18" : "the node on PATH");
  vireo::bench::RatioReporter reporter(vireo::bench::RatioReporter::Pairs{
      {"page-fetch", "node-fetch"},
  });
  for (const auto& [name, ms] : times) {
    printf("%-12s %10.3f ms  %8.1f MiB/s\n", name.c_str(), ms,
           64.0 / (ms / 1000.0));
    reporter.AddExternalTime(name, ms);
  }
  fflush(stdout);
  reporter.Finalize();
  return 0;
}
