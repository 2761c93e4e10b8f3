// 1,000,000 WM_MOUSEMOVE messages from the window system to a script's
// message hook (the window's handling, the hook's two 8-byte buffers and the
// call) against plain Node calling the same function with two fresh 8-byte
// buffers, both timed inside one run of the executable.

#include <stdio.h>
#include <stdlib.h>

#include <map>
#include <string>

namespace {

constexpr int kMessages = 1000000;

}  // namespace

int main(int /*argc*/, char** argv) {
  std::string self = argv[0];
  const std::string build = self.substr(0, self.rfind('/')) + "/..";
  const std::string command =
      build + "/vireo " VIREO_BENCH_SOURCE_DIR "/bench/apps/message_hook " +
      std::to_string(kMessages);
  FILE* child = popen(command.c_str(), "r");
  if (!child) {
    return 1;
  }
  std::map<std::string, double> times;
  char name[64];
  double nanoseconds = 0;
  while (fscanf(child, "%63s %lf", name, &nanoseconds) == 2) {
    times[name] = nanoseconds;
    printf("%-12s %10.1f ns per message\n", name, nanoseconds);
  }
  const int status = pclose(child);
  if (status != 0 || !times.count("messageHook") || times["plainNode"] <= 0) {
    fprintf(stderr, "the benchmark application did not run\n");
    return 1;
  }
  const double ratio = times["messageHook"] / times["plainNode"];
  printf("ratio messageHook / plainNode: %.2f (goal: within 4.00)\n", ratio);
  return 0;
}
