#include "bench/ratio_reporter.h"

#include <cstdio>

namespace vireo::bench {

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
      times_[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
  }
}

void RatioReporter::Finalize() {
  ConsoleReporter::Finalize();
  auto baseline = times_.find(baseline_);
  if (baseline == times_.end() || baseline->second <= 0) {
    return;
  }
  for (const auto& [name, time] : times_) {
    if (name != baseline_) {
      printf("ratio %s / %s: %.2f\n", name.c_str(), baseline_.c_str(),
             time / baseline->second);
    }
  }
}

int RunWithRatios(int argc, char** argv, const std::string& baseline) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter(baseline);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace vireo::bench
