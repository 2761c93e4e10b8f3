#ifndef BENCH_RATIO_REPORTER_H_
#define BENCH_RATIO_REPORTER_H_

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vireo::bench {

// Console output plus, at the end, the time of each benchmark as a ratio
// to each baseline benchmark of the same run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // (benchmark, baseline): only these ratios.
  using Pairs = std::vector<std::pair<std::string, std::string>>;

  explicit RatioReporter(std::vector<std::string> baselines)
      : baselines_(std::move(baselines)) {}
  explicit RatioReporter(Pairs pairs) : pairs_(std::move(pairs)) {}

  // A time measured outside the benchmark library (another program of the
  // same run), in the unit of the benchmarks it is compared with.
  void AddExternalTime(const std::string& name, double time) {
    times_[name] = time;
  }

  void ReportRuns(const std::vector<Run>& runs) override;
  void Finalize() override;

 private:
  std::vector<std::string> baselines_;
  Pairs pairs_;
  std::map<std::string, double> times_;
  // Why a benchmark has no time (its error), by name.
  std::map<std::string, std::string> errors_;
};

// The "<name> <number>" lines that `command` prints; empty when it fails.
std::map<std::string, double> ReadNamedTimes(const std::string& command);
// Runs the benchmark application bench/apps/<app> with a fresh session
// folder and no proxy settings, and reads its "<name> <milliseconds>"
// lines; empty when it failed.
std::map<std::string, double> RunTimedApp(const std::string& vireo,
                                          const std::string& app);

// Runs `args` (args[0] found on PATH) to its end with its output dropped;
// the milliseconds it took, or a negative number when it failed.
double TimedRun(const std::vector<std::string>& args);

// Runs the registered benchmarks with a `RatioReporter` for `baselines`.
int RunWithRatios(int argc, char** argv, std::vector<std::string> baselines);
// Runs them with a `RatioReporter` for `pairs`.
int RunWithRatioPairs(int argc, char** argv, RatioReporter::Pairs pairs);

}  // namespace vireo::bench

#endif  // BENCH_RATIO_REPORTER_H_
