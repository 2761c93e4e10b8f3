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

#include "bench/ratio_reporter.h"

int main(int /*argc*/, char** argv) {
  std::string self = argv[0];
  const std::string vireo = self.substr(0, self.rfind('/')) + "/../vireo";
  std::map<std::string, double> times =
      ::vireo::bench::RunTimedApp(vireo, "cookie_requests");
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
      // What the server and the wire add for the cookie bytes alone: the
      // floor of the two ratios above.
      {"node-fixed-cookie-serial", "node-plain-serial"},
      {"node-fixed-cookie-32", "node-plain-32"},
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
