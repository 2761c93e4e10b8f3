/*
 * Binds to the first thread that checks and compares later callers' ids with it, under a lock so
 * that racing first checks agree on one thread.
 */
#include "platform/base/threading/thread_checker.h"

namespace base {

ThreadChecker::ThreadChecker() = default;

bool ThreadChecker::CalledOnValidThread() const {
  AutoLock hold(lock_);
  PlatformThreadId current = PlatformThread::CurrentId();
  if (thread_id_ == kInvalidThreadId) {
    thread_id_ = current;
  }
  return thread_id_ == current;
}

void ThreadChecker::DetachFromThread() {
  AutoLock hold(lock_);
  thread_id_ = kInvalidThreadId;
}

}  // namespace base
