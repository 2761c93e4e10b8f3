/*
 * Drives a test's main queue and the process-wide thread pool from the calling thread. The
 * constructor installs the mock clock before the pool starts, and the destructor removes it only
 * after the pool and the executor are gone. `FastForwardBy` moves the shared mock time and hands
 * over to `RunUntilIdle`, which alternates between the two queues.
 */
#include "platform/base/test/task_environment.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "platform/base/check.h"
#include "platform/base/run_loop.h"
#include "platform/base/task/current_thread.h"
#include "platform/base/task/thread_pool_instance.h"

namespace base::test {
namespace {

std::atomic<int64_t> g_mock_now_us{0};

TimeTicks MockNow() {
  return TimeTicks::FromInternalValue(g_mock_now_us.load());
}

}  // namespace

TaskEnvironment::TaskEnvironment(TimeSource time_source)
    : executor_(std::make_unique<SingleThreadTaskExecutor>()),
      mock_time_(time_source == TimeSource::kMockTime) {
  if (mock_time_) {
    g_mock_now_us.store(TimeTicks::Now().ToInternalValue());
    subtle::SetTimeTicksNowOverride(&MockNow);
  }
  CHECK(!ThreadPoolInstance::Get()) << "a thread pool exists already";
  ThreadPoolInstance::CreateAndStartWithDefaultParams("TaskEnvironment");
}

TaskEnvironment::~TaskEnvironment() {
  ThreadPoolInstance::Get()->FlushForTesting();
  ThreadPoolInstance::Get()->JoinForTesting();
  // Clears the global pool, or the CHECK in the next environment's constructor would fail.
  ThreadPoolInstance::Set(nullptr);
  executor_.reset();
  if (mock_time_) {
    subtle::SetTimeTicksNowOverride(nullptr);
  }
}

void TaskEnvironment::FastForwardBy(TimeDelta delta) {
  CHECK(mock_time_) << "fast-forwarding needs mock time";
  // Work already due runs before time moves, so delays it posts count from the old time.
  RunUntilIdle();
  const int64_t end = g_mock_now_us.load() + delta.InMicroseconds();
  while (g_mock_now_us.load() < end) {
    // The last step is cut to `end`: 2500 us moves by 1000, 1000 and 500.
    g_mock_now_us.store(std::min(end, g_mock_now_us.load() + 1000));
    RunUntilIdle();
  }
}

void TaskEnvironment::RunUntilIdle() {
  // The pool may post to the main thread and the other way round: go on
  // until one round finds both quiet.
  while (true) {
    RunLoop().RunUntilIdle();
    ThreadPoolInstance::Get()->FlushForTesting();
    if (CurrentThread::Get()->IsIdleForTesting()) {
      return;
    }
  }
}

scoped_refptr<SingleThreadTaskRunner> TaskEnvironment::GetMainThreadTaskRunner()
    const {
  return executor_->task_runner();
}

}  // namespace base::test
