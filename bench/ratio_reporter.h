#ifndef BENCH_RATIO_REPORTER_H_
#define BENCH_RATIO_REPORTER_H_

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace vireo::bench {

// Console output plus, at the end, the time of each benchmark as a ratio
// to the baseline benchmark of the same run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit RatioReporter(std::string baseline)
      : baseline_(std::move(baseline)) {}

  void ReportRuns(const std::vector<Run>& runs) override;
  void Finalize() override;

 private:
  std::string baseline_;
  std::map<std::string, double> times_;
};

// Runs the registered benchmarks with a `RatioReporter` for `baseline`.
int RunWithRatios(int argc, char** argv, const std::string& baseline);

}  // namespace vireo::bench

#endif  // BENCH_RATIO_REPORTER_H_
