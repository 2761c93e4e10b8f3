// 4 KiB through safe storage and back (the module, the per-user key and
// AES-256-GCM through OpenSSL) against Node's own crypto doing the same
// with the key in hand, both timed inside one run of the executable.

#include <stdio.h>
#include <stdlib.h>

#include <map>
#include <string>

#include "platform/base/files/file_path.h"
#include "platform/base/files/file_util.h"

namespace {

constexpr int kRounds = 4000;

}  // namespace

int main(int /*argc*/, char** argv) {
  std::string self = argv[0];
  const std::string build = self.substr(0, self.rfind('/')) + "/..";
  // The key is made in a configuration directory of the benchmark's own.
  base::FilePath config;
  if (!base::CreateNewTempDirectory("vireo-safe-storage-bench", &config)) {
    return 1;
  }
  setenv("XDG_CONFIG_HOME", config.value().c_str(), 1);
  const std::string command =
      build + "/vireo " VIREO_BENCH_SOURCE_DIR "/bench/apps/safe_storage " +
      std::to_string(kRounds);
  FILE* child = popen(command.c_str(), "r");
  if (!child) {
    return 1;
  }
  std::map<std::string, double> times;
  char name[64];
  double nanoseconds = 0;
  while (fscanf(child, "%63s %lf", name, &nanoseconds) == 2) {
    times[name] = nanoseconds;
    printf("%-12s %10.0f ns per 4 KiB round trip\n", name, nanoseconds);
  }
  const int status = pclose(child);
  base::DeletePathRecursively(config);
  if (status != 0 || !times.count("safeStorage") || times["nodeCrypto"] <= 0) {
    fprintf(stderr, "the benchmark application did not run\n");
    return 1;
  }
  const double ratio = times["safeStorage"] / times["nodeCrypto"];
  printf("ratio safeStorage / nodeCrypto: %.2f (goal: within 1.50)\n", ratio);
  return 0;
}
