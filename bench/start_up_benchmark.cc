// Whole-process start-up: the executable's browser start to exit, against
// starting and waiting for a process that does nothing.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"

extern char** environ;

namespace {

std::string g_vireo;

void RunToExit(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& arg : args) {
    argv.push_back(arg.data());
  }
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
    return;
  }
  int status;
  waitpid(pid, &status, 0);
}

void BM_TrueProcess(benchmark::State& state) {
  for (auto _ : state) {
    RunToExit({"/bin/true"});
  }
}
BENCHMARK(BM_TrueProcess)->Unit(benchmark::kMillisecond);

void BM_VireoBrowserStart(benchmark::State& state) {
  for (auto _ : state) {
    RunToExit({g_vireo});
  }
}
BENCHMARK(BM_VireoBrowserStart)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The executable lies beside the bench folder of the build.
  std::string self = argv[0];
  g_vireo = self.substr(0, self.rfind('/')) + "/../vireo";
  return vireo::bench::RunWithRatios(argc, argv, "BM_TrueProcess");
}
