// 2,000 net-module requests with a session's 20 cookies, one at a time and
// 32 at a time, in one run of one application against a server in a
// separate script-runtime process, against Node's http client with a
// tough-cookie jar for the same requests; and the same without cookies.
// Prints each time and the ratios (aims: 2 or less against the jar, 1.1 or
// less for cookies against none).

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
std::map<std::string, double> RunCookieApp(const std::string& vireo) {
  std::map<std::string, double> times;
  // The loads stay on this machine whatever the environment says; the
  // session's folder is a fresh one.
  std::string folder =
      (std::filesystem::temp_directory_path() / "vireo-cookie-bench-XXXXXX")
          .string();
  if (!mkdtemp(folder.data())) {
    return times;
  }
  const std::string command =
      "env -u http_proxy -u https_proxy -u all_proxy -u HTTP_PROXY "
      "-u HTTPS_PROXY -u ALL_PROXY " +
      vireo + " --user-data-dir=" + folder +
      " " VIREO_BENCH_SOURCE_DIR "/bench/apps/cookie_requests";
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
  std::map<std::string, double> times = RunCookieApp(vireo);
  if (times.empty()) {
    printf("the cookie application did not run\n");
    return 1;
  }
  for (const auto& [name, ms] : times) {
    printf("%-20s %12.3f ms\n", name.c_str(), ms);
  }
  const std::vector<std::pair<std::string, std::string>> pairs = {
      {"net-cookies-serial", "node-cookies-serial"},
      {"net-cookies-32", "node-cookies-32"},
      {"net-plain-serial", "node-plain-serial"},
      {"net-plain-32", "node-plain-32"},
      {"net-cookies-serial", "net-plain-serial"},
      {"net-cookies-32", "net-plain-32"},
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
