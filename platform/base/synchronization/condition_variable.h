#ifndef PLATFORM_BASE_SYNCHRONIZATION_CONDITION_VARIABLE_H_
#define PLATFORM_BASE_SYNCHRONIZATION_CONDITION_VARIABLE_H_

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/base/synchronization/lock.h"
#include "platform/base/time/time.h"

namespace base {

// Waits on a `Lock` the caller holds. Wake-ups may be spurious: wait in a
// loop on the condition itself.
class ConditionVariable {
 public:
  // `user_lock` must outlive this.
  explicit ConditionVariable(Lock* user_lock) : user_lock_(*user_lock) {}
  ConditionVariable(const ConditionVariable&) = delete;
  ConditionVariable& operator=(const ConditionVariable&) = delete;

  void Wait() {
    user_lock_.ClearOwner();
    std::unique_lock<std::mutex> guard(user_lock_.mutex_, std::adopt_lock);
    cv_.wait(guard);
    guard.release();
    user_lock_.SetOwner();
  }

  // Returns after `max_time` at the latest.
  void TimedWait(TimeDelta max_time) {
    user_lock_.ClearOwner();
    std::unique_lock<std::mutex> guard(user_lock_.mutex_, std::adopt_lock);
    if (max_time.is_max()) {
      cv_.wait(guard);
    } else if (max_time.is_positive()) {
      cv_.wait_for(guard, std::chrono::microseconds(max_time.InMicroseconds()));
    }
    guard.release();
    user_lock_.SetOwner();
  }

  void Signal() { cv_.notify_one(); }
  void Broadcast() { cv_.notify_all(); }

 private:
  Lock& user_lock_;
  std::condition_variable cv_;
};

}  // namespace base

#endif  // PLATFORM_BASE_SYNCHRONIZATION_CONDITION_VARIABLE_H_
