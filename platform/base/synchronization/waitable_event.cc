/*
 * Keeps one mutex-guarded flag that threads await on a condition variable. `Signal` sets it;
 * successful waits and `IsSignaled` go through `TakeSignalLocked`, the one place that spends an
 * automatic event's signal. Signals do not add up: two before any wait release one automatic
 * waiter.
 */
#include "platform/base/synchronization/waitable_event.h"

#include <chrono>

namespace base {

WaitableEvent::WaitableEvent(ResetPolicy reset_policy,
                             InitialState initial_state)
    : reset_policy_(reset_policy),
      signaled_(initial_state == InitialState::SIGNALED) {}

WaitableEvent::~WaitableEvent() = default;

void WaitableEvent::Signal() {
  std::lock_guard<std::mutex> guard(mutex_);
  signaled_ = true;
  if (reset_policy_ == ResetPolicy::AUTOMATIC) {
    cv_.notify_one();
  } else {
    cv_.notify_all();
  }
}

void WaitableEvent::Reset() {
  std::lock_guard<std::mutex> guard(mutex_);
  signaled_ = false;
}

void WaitableEvent::Wait() {
  std::unique_lock<std::mutex> guard(mutex_);
  cv_.wait(guard, [this] { return signaled_; });
  TakeSignalLocked();
}

bool WaitableEvent::TimedWait(TimeDelta wait_delta) {
  // Handled apart because adding the maximum to the current time could overflow the deadline.
  if (wait_delta.is_max()) {
    Wait();
    return true;
  }
  std::unique_lock<std::mutex> guard(mutex_);
  // A negative delay becomes zero: -5 ms gives a deadline of now, so the call only checks the
  // flag.
  auto deadline = std::chrono::steady_clock::now() +
                  std::chrono::microseconds(
                      std::max<int64_t>(0, wait_delta.InMicroseconds()));
  if (!cv_.wait_until(guard, deadline, [this] { return signaled_; })) {
    return false;
  }
  return TakeSignalLocked();
}

bool WaitableEvent::IsSignaled() {
  std::lock_guard<std::mutex> guard(mutex_);
  return TakeSignalLocked();
}

bool WaitableEvent::TakeSignalLocked() {
  if (!signaled_) {
    return false;
  }
  if (reset_policy_ == ResetPolicy::AUTOMATIC) {
    signaled_ = false;
  }
  return true;
}

}  // namespace base
