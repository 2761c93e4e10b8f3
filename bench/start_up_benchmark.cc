// Whole-process start-up, each against the least embedding of the same
// libnode (bare_node_embed, built beside this benchmark): the runtime's
// script-runtime mode, plain `node` from PATH, and the browser start.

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

void BM_PlainNode(benchmark::State& state) {
  RunProcessBenchmark(state, {"node", "-e", "0"});
}
BENCHMARK(BM_PlainNode)->Unit(benchmark::kMillisecond);

void BM_BrowserStart(benchmark::State& state) {
  RunProcessBenchmark(state, {g_bench_dir + "/../vireo"});
}
BENCHMARK(BM_BrowserStart)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  std::string self = argv[0];
  g_bench_dir = self.substr(0, self.rfind('/'));
  return vireo::bench::RunWithRatios(argc, argv, "BM_BareEmbedding");
}
