#ifndef PLATFORM_BASE_THREADING_THREAD_H_
#define PLATFORM_BASE_THREADING_THREAD_H_

#include <string>
#include <thread>

#include "platform/base/functional/callback.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/synchronization/lock.h"
#include "platform/base/synchronization/waitable_event.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/base/task/thread_waiter.h"
#include "platform/base/threading/platform_thread.h"
#include "platform/base/threading/thread_checker.h"

namespace base {

namespace internal {
class ThreadTaskQueue;
}  // namespace internal

// A thread running its own task queue in a `RunLoop`, such as the IO
// thread. Owned and driven (`Start`, `Stop`) from one thread; its runner is
// for any thread.
class Thread {
 public:
  explicit Thread(const std::string& name);
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;
  // Stops the thread.
  ~Thread();

  // Tasks may be posted as soon as this returns. False if already started.
  bool Start();
  // Starts the thread waiting for tasks in `waiter` (not owned; it must
  // outlive the thread), which may serve other events while it waits.
  bool StartWithWaiter(ThreadWaiter* waiter);
  // Also waits until the thread runs.
  bool StartAndWaitForTesting();
  // Lets the running task finish, destroys the tasks still queued on the
  // thread, and joins it. Later posts to its runner fail. Not from the thread
  // itself; does nothing if not running.
  void Stop();
  bool IsRunning() const;
  // Blocks until the thread runs its loop. False if never started.
  bool WaitUntilThreadStarted() const;
  // Waits until every task posted before this call has run.
  void FlushForTesting();
  // Lets the next thread that calls `Start` or `Stop` own this object.
  void DetachFromSequence();

  // Null before `Start`; after `Stop`, a runner whose posts fail.
  scoped_refptr<SingleThreadTaskRunner> task_runner() const;
  const std::string& thread_name() const { return name_; }
  // Blocks until started; `kInvalidThreadId` if never started.
  PlatformThreadId GetThreadId() const;

 private:
  void ThreadMain();

  THREAD_CHECKER(owner_checker_);
  const std::string name_;
  std::thread thread_;
  scoped_refptr<internal::ThreadTaskQueue> queue_;
  scoped_refptr<SingleThreadTaskRunner> task_runner_;
  // Signaled once the thread has set `id_` and `quit_closure_`.
  mutable WaitableEvent started_;
  // Written by the thread before `started_`, read after it.
  PlatformThreadId id_ = kInvalidThreadId;
  RepeatingClosure quit_closure_;
  bool running_ = false;
};

}  // namespace base

#endif  // PLATFORM_BASE_THREADING_THREAD_H_
