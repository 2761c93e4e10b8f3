#ifndef PLATFORM_BASE_TASK_THREAD_WAITER_H_
#define PLATFORM_BASE_TASK_THREAD_WAITER_H_

#include "platform/base/time/time.h"

namespace base {

// How a thread sleeps between its tasks when it also serves another source
// of events (a transfer library's own poll, say): its task queue calls
// `Wait` instead of waiting itself, and `Wake` whenever a task arrives.
class ThreadWaiter {
 public:
  virtual ~ThreadWaiter() = default;
  // On the thread, unlocked: returns after `Wake` (also one that came
  // before the call) or `timeout` (`TimeDelta::Max()`: none), and may run
  // its own work before it returns.
  virtual void Wait(TimeDelta timeout) = 0;
  // Any thread, also under the queue's lock: cheap, never blocks, never
  // posts.
  virtual void Wake() = 0;
};

}  // namespace base

#endif  // PLATFORM_BASE_TASK_THREAD_WAITER_H_
