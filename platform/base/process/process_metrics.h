#ifndef PLATFORM_BASE_PROCESS_PROCESS_METRICS_H_
#define PLATFORM_BASE_PROCESS_PROCESS_METRICS_H_

#include <sys/types.h>

#include <memory>
#include <optional>

#include "platform/base/time/time.h"

namespace base {

// CPU figures of one process, read from /proc. Lives on the thread that
// made it: the usage compares with its own previous reading.
class ProcessMetrics {
 public:
  static std::unique_ptr<ProcessMetrics> CreateProcessMetrics(pid_t pid);

  ProcessMetrics(const ProcessMetrics&) = delete;
  ProcessMetrics& operator=(const ProcessMetrics&) = delete;
  ~ProcessMetrics();

  // User plus system time; none when the process cannot be read.
  std::optional<TimeDelta> GetCumulativeCPUUsage();
  // Percent of one processor used since the previous call (0 on the first
  // call or when the time cannot be read).
  double GetPlatformIndependentCPUUsage();
  // When the process started; null when unknown.
  Time GetCreationTime() const;

 private:
  explicit ProcessMetrics(pid_t pid);

  const pid_t pid_;
  std::optional<TimeDelta> last_cpu_;
  TimeTicks last_reading_;
};

}  // namespace base

#endif  // PLATFORM_BASE_PROCESS_PROCESS_METRICS_H_
