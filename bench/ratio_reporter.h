#ifndef BENCH_RATIO_REPORTER_H_
#define BENCH_RATIO_REPORTER_H_

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace vireo::bench {

// Console output plus, at the end, the time of each benchmark as a ratio
// to each baseline benchmark of the same run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit RatioReporter(std::vector<std::string> baselines)
      : baselines_(std::move(baselines)) {}

  void ReportRuns(const std::vector<Run>& runs) override;
  void Finalize() override;

 private:
  std::vector<std::string> baselines_;
  std::map<std::string, double> times_;
};

// Runs the registered benchmarks with a `RatioReporter` for `baselines`.
int RunWithRatios(int argc, char** argv, std::vector<std::string> baselines);

}  // namespace vireo::bench

#endif  // BENCH_RATIO_REPORTER_H_
