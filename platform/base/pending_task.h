#ifndef PLATFORM_BASE_PENDING_TASK_H_
#define PLATFORM_BASE_PENDING_TASK_H_

#include <cstdint>

#include "platform/base/functional/callback.h"
#include "platform/base/location.h"
#include "platform/base/time/time.h"

namespace base {

enum class Nestable : uint8_t {
  kNonNestable,
  kNestable,
};

// A task in a queue, as task observers see it.
struct PendingTask {
  PendingTask();
  PendingTask(const Location& posted_from,
              OnceClosure task,
              TimeTicks queue_time = TimeTicks(),
              TimeTicks delayed_run_time = TimeTicks(),
              Nestable nestable = Nestable::kNestable);
  PendingTask(PendingTask&& other);
  PendingTask& operator=(PendingTask&& other);
  ~PendingTask();

  OnceClosure task;
  Location posted_from;
  // When it was posted.
  TimeTicks queue_time;
  // Null for a task without delay.
  TimeTicks delayed_run_time;
  // Post order in its queue; breaks ties between equal run times.
  int64_t sequence_num = 0;
  // A non-nestable task waits until no nested loop runs.
  Nestable nestable = Nestable::kNestable;
};

}  // namespace base

#endif  // PLATFORM_BASE_PENDING_TASK_H_
