// One 64 MiB protocol message through the developer-tools host into our
// front end (a page's agent host, the browser, the front end's renderer),
// against a round trip of the same bytes over a socket pair to a forked
// echo child, in one run.
//
// Where a run's ~1 s goes (perf, one 64 MiB answer): ~550 ms in the page's
// renderer, nearly all in V8's inspector (the value copied to 16-bit text,
// encoded, sent) and in faulting in and unmapping fresh memory for each
// large buffer; ~200 ms in the browser (read, cut into two pieces, written
// on); ~350 ms in the front end's renderer (read, made into strings,
// joined, parsed). With the allocator's transparent huge pages switched on
// for the whole tree (GLIBC_TUNABLES=glibc.malloc.hugetlb=1, not done by
// the runtime: ~2% more PSS for ten plain windows, and compaction stalls on
// a fragmented machine) the same run takes ~420 ms, ~600 ms with it in the
// renderers alone.
//
// The browser writes the agent's buffer straight into the front end's
// frame message, and the front end's renderer makes its strings from that
// message's bytes (one 64 MiB copy fewer on each side: ~22-24x → ~20-22x
// under load). What is left is V8's inspector in the page's renderer (its
// 16-bit copy and encoding) and fresh-memory faults in all three.

#include <benchmark/benchmark.h>
#include <libgen.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>

#include "bench/ratio_reporter.h"
#include "bench/raw_echo.h"

namespace {

constexpr size_t kBytes = 64u << 20;
constexpr char kRelay[] = "front-end relay 64 MiB";

int g_raw_echo_fd = -1;

void BM_RawEcho64MiB(benchmark::State& state) {
  bench::RawRoundTrips(state, g_raw_echo_fd, kBytes, 1);
  state.SetBytesProcessed(state.iterations() * 2 *
                          static_cast<int64_t>(kBytes));
}
BENCHMARK(BM_RawEcho64MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // The echo child is forked before any thread exists.
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
    return 1;
  }
  pid_t echo = fork();
  if (echo == 0) {
    close(fds[0]);
    bench::RunRawEcho(fds[1]);
  }
  close(fds[1]);
  g_raw_echo_fd = fds[0];

  // The executable sits in the build directory, one level above bench/.
  char self[4096];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
  if (length <= 0) {
    return 1;
  }
  self[length] = '\0';
  const std::string vireo = std::string(dirname(dirname(self))) + "/vireo";
  const std::map<std::string, double> app =
      vireo::bench::RunTimedApp(vireo, "devtools_relay");

  benchmark::Initialize(&argc, argv);
  vireo::bench::RatioReporter reporter(
      vireo::bench::RatioReporter::Pairs{{kRelay, "BM_RawEcho64MiB"}});
  auto relay = app.find("relay-64mib");
  if (relay != app.end()) {
    printf("%s %10.2f ms\n", kRelay, relay->second);
    reporter.AddExternalTime(kRelay, relay->second);
  } else {
    fprintf(stderr, "the relay application did not run: no ratio\n");
  }
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  close(g_raw_echo_fd);
  waitpid(echo, nullptr, 0);
  return 0;
}
