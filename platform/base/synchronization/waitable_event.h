#ifndef PLATFORM_BASE_SYNCHRONIZATION_WAITABLE_EVENT_H_
#define PLATFORM_BASE_SYNCHRONIZATION_WAITABLE_EVENT_H_

#include <condition_variable>
#include <mutex>

#include "platform/base/time/time.h"

namespace base {

// An event one thread signals and others wait for. Thread-safe.
class WaitableEvent {
 public:
  // An automatic event resets itself when it releases one waiter; a manual
  // one stays signaled until `Reset`.
  enum class ResetPolicy { MANUAL, AUTOMATIC };
  enum class InitialState { NOT_SIGNALED, SIGNALED };

  explicit WaitableEvent(
      ResetPolicy reset_policy = ResetPolicy::MANUAL,
      InitialState initial_state = InitialState::NOT_SIGNALED);
  WaitableEvent(const WaitableEvent&) = delete;
  WaitableEvent& operator=(const WaitableEvent&) = delete;
  ~WaitableEvent();

  void Signal();
  void Reset();
  void Wait();
  // True if signaled within `wait_delta` (which may be `TimeDelta::Max()`).
  bool TimedWait(TimeDelta wait_delta);
  // For an automatic event, seeing the signal consumes it.
  bool IsSignaled();

 private:
  // Consumes the signal of an automatic event. Needs `mutex_`.
  bool TakeSignalLocked();

  const ResetPolicy reset_policy_;
  std::mutex mutex_;
  std::condition_variable cv_;
  bool signaled_;  // Guarded by `mutex_`.
};

}  // namespace base

#endif  // PLATFORM_BASE_SYNCHRONIZATION_WAITABLE_EVENT_H_
