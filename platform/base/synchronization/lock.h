#ifndef PLATFORM_BASE_SYNCHRONIZATION_LOCK_H_
#define PLATFORM_BASE_SYNCHRONIZATION_LOCK_H_

#include <atomic>
#include <mutex>

#include "platform/base/check.h"
#include "platform/base/threading/platform_thread.h"

namespace base {

class ConditionVariable;

// A non-recursive mutex. In builds with debug checks it remembers its holder,
// so `AssertAcquired` can catch an unguarded access.
class Lock {
 public:
  Lock() = default;
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;
  ~Lock() = default;

  void Acquire() {
    mutex_.lock();
    SetOwner();
  }
  void Release() {
    ClearOwner();
    mutex_.unlock();
  }
  bool Try() {
    if (!mutex_.try_lock()) {
      return false;
    }
    SetOwner();
    return true;
  }

  void AssertAcquired() const {
#if DCHECK_IS_ON()
    DCHECK_EQ(owner_.load(std::memory_order_relaxed),
              PlatformThread::CurrentId());
#endif
  }
  void AssertNotHeld() const {
#if DCHECK_IS_ON()
    DCHECK_NE(owner_.load(std::memory_order_relaxed),
              PlatformThread::CurrentId());
#endif
  }

 private:
  friend class ConditionVariable;

  void SetOwner() {
#if DCHECK_IS_ON()
    owner_.store(PlatformThread::CurrentId(), std::memory_order_relaxed);
#endif
  }
  void ClearOwner() {
#if DCHECK_IS_ON()
    AssertAcquired();
    owner_.store(kInvalidThreadId, std::memory_order_relaxed);
#endif
  }

  std::mutex mutex_;
#if DCHECK_IS_ON()
  std::atomic<PlatformThreadId> owner_{kInvalidThreadId};
#endif
};

// Holds `lock` for its scope.
class AutoLock {
 public:
  explicit AutoLock(Lock& lock) : lock_(lock) { lock_.Acquire(); }
  AutoLock(const AutoLock&) = delete;
  AutoLock& operator=(const AutoLock&) = delete;
  ~AutoLock() { lock_.Release(); }

 private:
  Lock& lock_;
};

// Releases a held `lock` for its scope, e.g. around a callback that may take
// it again.
class AutoUnlock {
 public:
  explicit AutoUnlock(Lock& lock) : lock_(lock) {
    lock_.AssertAcquired();
    lock_.Release();
  }
  AutoUnlock(const AutoUnlock&) = delete;
  AutoUnlock& operator=(const AutoUnlock&) = delete;
  ~AutoUnlock() { lock_.Acquire(); }

 private:
  Lock& lock_;
};

}  // namespace base

#endif  // PLATFORM_BASE_SYNCHRONIZATION_LOCK_H_
