// A small function run in a loopback page by an extension's background
// page through scripting.executeScript, against the main script running it
// with mainFrame.runScriptInWindow, both in one run of one application on
// a fresh user-data directory. Prints each mean round trip and the ratio
// to the baseline (the aim is within 2).

#include <stdio.h>

#include <map>
#include <string>

#include "bench/ratio_reporter.h"

int main(int /*argc*/, char** argv) {
  std::string self = argv[0];
  const std::string vireo = self.substr(0, self.rfind('/')) + "/../vireo";
  std::map<std::string, double> times =
      vireo::bench::RunTimedApp(vireo, "script_injection");
  auto time = times.find("scripting-execute-round-trip");
  auto base = times.find("run-script-in-window-round-trip");
  if (time == times.end() || base == times.end() || time->second <= 0 ||
      base->second <= 0) {
    printf("the injection application did not run or answered wrongly\n");
    return 1;
  }
  for (const auto& [name, ms] : times) {
    printf("%-32s %10.3f ms\n", name.c_str(), ms);
  }
  printf(
      "ratio scripting-execute-round-trip / "
      "run-script-in-window-round-trip: %.2f\n",
      time->second / base->second);
  return 0;
}
