/*
 * Turns benchmark times into printed ratios and times outside programs. During a run ReportRuns
 * files times and errors by benchmark name, and Finalize afterwards divides them, for the pairs
 * first and then for the baselines; a constructor fills only one of those two lists, so the other
 * loop does nothing. RunWithRatios and RunWithRatioPairs wrap that sequence. ReadNamedTimes,
 * RunTimedApp and TimedRun start separate processes and hand their results back without touching a
 * reporter.
 */
#include "bench/ratio_reporter.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace vireo::bench {

using Clock = std::chrono::steady_clock;

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    if (run.error_occurred) {
      errors_[run.run_name.function_name] = run.error_message;
      continue;
    }
    // A benchmark run several times is compared by its best repetition
    // where it computes one, else by its median.
    if (run.run_type == Run::RT_Iteration ||
        (run.run_type == Run::RT_Aggregate &&
         (run.aggregate_name == "min" || run.aggregate_name == "median"))) {
      // A later matching run replaces an earlier one: repetitions of 5 and 6 followed by a median
      // of 5.5 leave 5.5. The adjusted time is in the benchmark's own unit, so both sides of a
      // ratio must use the same one; 2 ms against 500 us would be divided as 2 / 500.
      times_[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
  }
}

void RatioReporter::Finalize() {
  ConsoleReporter::Finalize();
  for (const auto& [name, baseline_name] : pairs_) {
    auto time = times_.find(name);
    auto baseline = times_.find(baseline_name);
    if (time != times_.end() && baseline != times_.end() &&
        baseline->second > 0) {
      printf("ratio %s / %s: %.2f\n", name.c_str(), baseline_name.c_str(),
             time->second / baseline->second);
      continue;
    }
    // A ratio never goes missing silently: it says which side has no time.
    const std::string& missing = time == times_.end() ? name : baseline_name;
    auto error = errors_.find(missing);
    printf("ratio %s / %s: not measured: %s %s\n", name.c_str(),
           baseline_name.c_str(), missing.c_str(),
           error != errors_.end() ? error->second.c_str()
                                  : "did not run (filtered out)");
  }
  for (const std::string& baseline_name : baselines_) {
    auto baseline = times_.find(baseline_name);
    if (baseline == times_.end() || baseline->second <= 0) {
      continue;
    }
    // This covers external times and the other baselines too, since they share the map. With
    // baselines A and B, both A / B and B / A are printed.
    for (const auto& [name, time] : times_) {
      if (name != baseline_name) {
        printf("ratio %s / %s: %.2f\n", name.c_str(), baseline_name.c_str(),
               time / baseline->second);
      }
    }
  }
}

std::map<std::string, double> ReadNamedTimes(const std::string& command) {
  std::map<std::string, double> times;
  FILE* out = popen(command.c_str(), "r");
  if (!out) {
    return times;
  }
  char line[256];
  while (fgets(line, sizeof(line), out)) {
    std::istringstream fields(line);
    std::string name;
    double value = 0;
    // A line whose second field is not a number is passed over, so "load 12.5" is stored and "load
    // done" is not. A repeated name keeps its last value.
    if (fields >> name >> value) {
      times[name] = value;
    }
  }
  // The exit status is known only after the output has been read. A failure drops the times
  // already gathered, so callers do not compare a partial set.
  if (pclose(out) != 0) {
    times.clear();
  }
  return times;
}

// Initialize must come first because it takes the library's flags, such as the filter, out of argv
// before the run uses them. The ratios appear before RunSpecifiedBenchmarks returns, as the
// library calls Finalize at its end.
int RunWithRatios(int argc, char** argv, std::vector<std::string> baselines) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter(std::move(baselines));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

int RunWithRatioPairs(int argc, char** argv, RatioReporter::Pairs pairs) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter(std::move(pairs));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

std::map<std::string, double> RunTimedApp(const std::string& vireo,
                                          const std::string& app) {
  // The loads stay on this machine whatever the environment says; the
  // session's folder is a fresh one.
  std::string folder =
      (std::filesystem::temp_directory_path() / "vireo-bench-XXXXXX").string();
  // mkdtemp replaces the X characters in the string's own buffer, so `folder` names the new
  // directory from here on.
  if (!mkdtemp(folder.data())) {
    return {};
  }
  std::map<std::string, double> times = ReadNamedTimes(
      "env -u http_proxy -u https_proxy -u all_proxy -u HTTP_PROXY "
      "-u HTTPS_PROXY -u ALL_PROXY " +
      vireo + " --user-data-dir=" + folder +
      " " VIREO_BENCH_SOURCE_DIR "/bench/apps/" + app);
  // ReadNamedTimes has waited for the command in pclose, so the shell it started has ended before
  // its folder is removed.
  std::filesystem::remove_all(folder);
  return times;
}

double TimedRun(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& arg : args) {
    // These pointers borrow from `args`, which outlives the call. The cast only satisfies the
    // signature of posix_spawnp.
    argv.push_back(const_cast<char*>(arg.c_str()));
  }
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null",
                                   O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null",
                                   O_WRONLY, 0);
  // The clock starts after the redirections are prepared and stops after waitpid, so the time
  // covers process creation, the whole run and exit.
  const Clock::time_point start = Clock::now();
  pid_t pid = 0;
  const int spawned =
      posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    return -1;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  const double millis =
      std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  // Death by a signal counts as failure just as a nonzero exit code does.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? millis : -1;
}

}  // namespace vireo::bench
