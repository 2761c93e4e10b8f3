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

namespace {

// The application's "<name> <milliseconds>" lines; empty when it failed.
std::map<std::string, double> RunCacheApp(const std::string& vireo) {
  std::map<std::string, double> times;
  // The loads stay on this machine whatever the environment says; the
  // session's folder is a fresh one.
  std::string folder =
      (std::filesystem::temp_directory_path() / "vireo-cache-bench-XXXXXX")
          .string();
  if (!mkdtemp(folder.data())) {
    return times;
  }
  const std::string command =
      "env -u http_proxy -u https_proxy -u all_proxy -u HTTP_PROXY "
      "-u HTTPS_PROXY -u ALL_PROXY " +
      vireo + " --user-data-dir=" + folder +
      " " VIREO_BENCH_SOURCE_DIR "/bench/apps/http_cache";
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
  std::filesystem::remove_all(folder);
  return times;
}

}  // namespace

int main(int /*argc*/, char** argv) {
  std::string self = argv[0];
  const std::string vireo = self.substr(0, self.rfind('/')) + "/../vireo";
  std::map<std::string, double> times = RunCacheApp(vireo);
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
