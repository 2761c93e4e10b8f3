#ifndef PLATFORM_BASE_TIMER_TIMER_H_
#define PLATFORM_BASE_TIMER_TIMER_H_

#include "platform/base/functional/callback.h"
#include "platform/base/location.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/base/time/time.h"

namespace base {

// Runs a task every `delay` on the current thread's task runner until
// stopped or destroyed. A tick already posted does nothing once the timer
// stopped. One thread only.
class RepeatingTimer {
 public:
  RepeatingTimer() = default;
  RepeatingTimer(const RepeatingTimer&) = delete;
  RepeatingTimer& operator=(const RepeatingTimer&) = delete;
  ~RepeatingTimer();

  // Restarts a running timer.
  void Start(const Location& from_here, TimeDelta delay, RepeatingClosure task);
  void Stop();
  bool IsRunning() const { return running_; }

 private:
  void PostTick();
  void Tick();

  Location location_;
  TimeDelta delay_;
  RepeatingClosure task_;
  bool running_ = false;
  WeakPtrFactory<RepeatingTimer> weak_factory_{this};
};

}  // namespace base

#endif  // PLATFORM_BASE_TIMER_TIMER_H_
