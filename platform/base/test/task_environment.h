#ifndef PLATFORM_BASE_TEST_TASK_ENVIRONMENT_H_
#define PLATFORM_BASE_TEST_TASK_ENVIRONMENT_H_

#include <memory>

#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/task/single_thread_task_executor.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/base/time/time.h"

namespace base::test {

// Gives a test a main-thread task queue (the calling thread's) and a started
// thread pool, and tears both down at the end: pool first (its queued tasks
// destroyed), then the main queue. One per test, on the test's thread; no
// other thread pool may exist meanwhile. Time is real, or with mock time
// the process's monotonic clock stands still until `FastForwardBy` moves it
// (at most one mock-time environment at a time).
class TaskEnvironment {
 public:
  enum class TimeSource { kSystemTime, kMockTime };

  explicit TaskEnvironment(TimeSource time_source = TimeSource::kSystemTime);
  TaskEnvironment(const TaskEnvironment&) = delete;
  TaskEnvironment& operator=(const TaskEnvironment&) = delete;
  ~TaskEnvironment();

  // Runs main-thread and pool tasks until neither has a task due (delayed
  // tasks not yet due do not count).
  void RunUntilIdle();
  // Mock time only: moves the clock forward by `delta` in steps of one
  // millisecond, running what falls due at each step.
  void FastForwardBy(TimeDelta delta);

  scoped_refptr<SingleThreadTaskRunner> GetMainThreadTaskRunner() const;

 private:
  std::unique_ptr<SingleThreadTaskExecutor> executor_;
  const bool mock_time_;
};

}  // namespace base::test

#endif  // PLATFORM_BASE_TEST_TASK_ENVIRONMENT_H_
