// Utility children, in one run: the create call to the child's first
// message against child_process.fork of the same script (in script-runtime
// mode), both timed inside one application; and a message round trip over
// the child's port against a raw socket pair between two processes.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"

extern char** environ;

namespace {

// One byte there and back between this process and an echoing child.
void BM_SocketPairRoundTrip(benchmark::State& state) {
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) {
    state.SkipWithError("no socket pair");
    return;
  }
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    char c;
    while (read(fds[1], &c, 1) == 1 && write(fds[1], &c, 1) == 1) {
    }
    _exit(0);
  }
  close(fds[1]);
  char c = 'x';
  for (auto _ : state) {
    if (write(fds[0], &c, 1) != 1 || read(fds[0], &c, 1) != 1) {
      state.SkipWithError("the echo ended");
      break;
    }
  }
  close(fds[0]);
  waitpid(pid, nullptr, 0);
}
BENCHMARK(BM_SocketPairRoundTrip)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  std::string self = argv[0];
  const std::string vireo = self.substr(0, self.rfind('/')) + "/../vireo";
  std::map<std::string, double> app = vireo::bench::ReadNamedTimes(
      vireo + " " VIREO_BENCH_SOURCE_DIR "/bench/apps/utility");
  benchmark::Initialize(&argc, argv);
  vireo::bench::RatioReporter reporter(vireo::bench::RatioReporter::Pairs{
      {"utility-first-message", "fork-first-message"},
      {"port-round-trip", "BM_SocketPairRoundTrip"},
  });
  for (const auto& [name, ms] : app) {
    printf("%-24s %10.4f ms\n", name.c_str(), ms);
    reporter.AddExternalTime(name, ms);
  }
  if (app.empty()) {
    printf("the utility application did not run\n");
  }
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
