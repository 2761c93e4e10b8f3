// Whole-process start-up, each against the least embedding of the same
// libnode (bare_node_embed, built beside this benchmark) and against plain
// Node 18 (the Node the runtime embeds, unpacked by scripts/setup for
// benchmarks): the runtime's script-runtime mode, the `node` on PATH (any
// version, a second line), and an empty application to its ready promise
// and to its exit.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "bench/ratio_reporter.h"

extern char** environ;

namespace {

std::string g_bench_dir;

// Runs `args` to completion with `extra_env` added; false when it could not
// start or did not exit 0.
bool RunToExit(std::vector<std::string> args,
               std::vector<std::string> extra_env = {}) {
  std::vector<std::string> env_strings(extra_env);
  for (char** entry = environ; *entry; ++entry) {
    env_strings.emplace_back(*entry);
  }
  std::vector<char*> argv;
  for (std::string& arg : args) {
    argv.push_back(arg.data());
  }
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& entry : env_strings) {
    envp.push_back(entry.data());
  }
  envp.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) !=
      0) {
    return false;
  }
  int status;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void RunProcessBenchmark(benchmark::State& state,
                         std::vector<std::string> args,
                         std::vector<std::string> extra_env = {}) {
  if (!RunToExit(args, extra_env)) {
    state.SkipWithError("the process did not run");
    return;
  }
  for (auto _ : state) {
    RunToExit(args, extra_env);
  }
}

void BM_BareEmbedding(benchmark::State& state) {
  RunProcessBenchmark(state, {g_bench_dir + "/bare_node_embed", "-e", "0"});
}
BENCHMARK(BM_BareEmbedding)->Unit(benchmark::kMillisecond);

void BM_ScriptRuntimeMode(benchmark::State& state) {
  RunProcessBenchmark(state, {g_bench_dir + "/../vireo", "-e", "0"},
                      {"VIREO_NODE_MODE=1"});
}
BENCHMARK(BM_ScriptRuntimeMode)->Unit(benchmark::kMillisecond);

void BM_PlainNode18(benchmark::State& state) {
  if (access(VIREO_BENCH_NODE18, X_OK) != 0) {
    state.SkipWithError("no plain Node 18: run make bench-setup");
    return;
  }
  RunProcessBenchmark(state, {VIREO_BENCH_NODE18, "-e", "0"},
                      {"LD_LIBRARY_PATH=" VIREO_BENCH_LIBNODE_DIR});
  state.SetLabel("Node 18, the embedded libnode");
}
BENCHMARK(BM_PlainNode18)->Unit(benchmark::kMillisecond);

void BM_PathNode(benchmark::State& state) {
  RunProcessBenchmark(state, {"node", "-e", "0"});
  state.SetLabel("the node on PATH");
}
BENCHMARK(BM_PathNode)->Unit(benchmark::kMillisecond);

// Seconds from the start of `args` until it writes its first line, and
// until it exits; negative when it did not run.
std::pair<double, double> TimeToFirstLineAndExit(
    std::vector<std::string> args) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) {
    return {-1, -1};
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  std::vector<char*> argv;
  for (std::string& arg : args) {
    argv.push_back(arg.data());
  }
  argv.push_back(nullptr);
  auto start = std::chrono::steady_clock::now();
  pid_t pid;
  int spawned =
      posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    return {-1, -1};
  }
  char c;
  while (read(out[0], &c, 1) == 1 && c != '\n') {
  }
  auto first_line = std::chrono::steady_clock::now();
  // The rest is read too, so that the child never writes into a closed
  // pipe.
  char rest[4096];
  while (read(out[0], rest, sizeof(rest)) > 0) {
  }
  close(out[0]);
  int status;
  waitpid(pid, &status, 0);
  auto exited = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return {-1, -1};
  }
  return {std::chrono::duration<double>(first_line - start).count(),
          std::chrono::duration<double>(exited - start).count()};
}

// An empty application: start to its ready promise, and to exit.
void RunEmptyApp(benchmark::State& state, bool to_ready) {
  std::vector<std::string> args = {g_bench_dir + "/../vireo",
                                   VIREO_BENCH_SOURCE_DIR "/bench/apps/empty"};
  for (auto _ : state) {
    auto [ready, exited] = TimeToFirstLineAndExit(args);
    if (ready < 0) {
      state.SkipWithError("the application did not run");
      return;
    }
    state.SetIterationTime(to_ready ? ready : exited);
  }
}

void BM_EmptyAppToReady(benchmark::State& state) {
  RunEmptyApp(state, true);
}
// Several repetitions, compared by their median.
BENCHMARK(BM_EmptyAppToReady)
    ->UseManualTime()
    ->Iterations(3)
    ->Repetitions(7)
    ->DisplayAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

void BM_EmptyAppToExit(benchmark::State& state) {
  RunEmptyApp(state, false);
}
BENCHMARK(BM_EmptyAppToExit)
    ->UseManualTime()
    ->Iterations(3)
    ->Repetitions(7)
    ->DisplayAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  std::string self = argv[0];
  g_bench_dir = self.substr(0, self.rfind('/'));
  return vireo::bench::RunWithRatios(
      argc, argv, {"BM_BareEmbedding", "BM_PlainNode18", "BM_PathNode"});
}
