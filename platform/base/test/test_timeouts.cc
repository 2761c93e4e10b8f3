/*
 * Bounds a run loop with a delayed task on the same thread, which records the timeout and then
 * quits the loop.
 */
#include "platform/base/test/test_timeouts.h"

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/memory/ref_counted.h"
#include "platform/base/synchronization/atomic_flag.h"
#include "platform/base/task/single_thread_task_runner.h"

namespace base::test {

namespace {

// Outlives the loop: the watchdog task may stay queued after it returns.
class Watchdog : public RefCountedThreadSafe<Watchdog> {
 public:
  explicit Watchdog(RepeatingClosure quit) : quit_(std::move(quit)) {}

  void Fire() {
    // Set before quitting, so that the flag is already up when `Run` returns and the caller reads
    // it.
    fired_.Set();
    quit_.Run();
  }
  bool fired() const { return fired_.IsSet(); }

 private:
  friend class RefCountedThreadSafe<Watchdog>;
  ~Watchdog() = default;

  RepeatingClosure quit_;
  AtomicFlag fired_;
};

}  // namespace

bool RunLoopWithTimeout(RunLoop& run_loop, TimeDelta timeout) {
  auto watchdog = MakeRefCounted<Watchdog>(run_loop.QuitClosure());
  // The watchdog is itself a task of this thread, so it cannot cut short another task that blocks.
  SingleThreadTaskRunner::GetCurrentDefault()->PostDelayedTask(
      FROM_HERE, BindOnce(&Watchdog::Fire, watchdog), timeout);
  run_loop.Run();
  return !watchdog->fired();
}

}  // namespace base::test
