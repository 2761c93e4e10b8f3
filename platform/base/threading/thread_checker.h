#ifndef PLATFORM_BASE_THREADING_THREAD_CHECKER_H_
#define PLATFORM_BASE_THREADING_THREAD_CHECKER_H_

#include "platform/base/check.h"
#include "platform/base/synchronization/lock.h"
#include "platform/base/threading/platform_thread.h"

namespace base {

// Checks that an object is used on one thread only. It binds to the first
// thread that checks, not the creating one, so an object may be built on one
// thread for use on another; `DetachFromThread` lets the next asker take it,
// e.g. when an object is made on one thread and then handed to another for
// good. Use the macros below, which vanish in builds without debug checks.
class ThreadChecker {
 public:
  ThreadChecker();
  ThreadChecker(const ThreadChecker&) = delete;
  ThreadChecker& operator=(const ThreadChecker&) = delete;
  ~ThreadChecker() = default;

  bool CalledOnValidThread() const;
  void DetachFromThread();

 private:
  mutable Lock lock_;
  // The bound thread, or none until the first check. Guarded by `lock_`.
  mutable PlatformThreadId thread_id_ = kInvalidThreadId;
};

}  // namespace base

#if DCHECK_IS_ON()
#define THREAD_CHECKER(name) ::base::ThreadChecker name
#define DCHECK_CALLED_ON_VALID_THREAD(name) \
  CHECK((name).CalledOnValidThread()) << "called on the wrong thread "
#define DETACH_FROM_THREAD(name) (name).DetachFromThread()
#else
#define THREAD_CHECKER(name) static_assert(true, "")
#define DCHECK_CALLED_ON_VALID_THREAD(name) DCHECK(true)
#define DETACH_FROM_THREAD(name)
#endif

#endif  // PLATFORM_BASE_THREADING_THREAD_CHECKER_H_
