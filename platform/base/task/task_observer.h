#ifndef PLATFORM_BASE_TASK_TASK_OBSERVER_H_
#define PLATFORM_BASE_TASK_TASK_OBSERVER_H_

#include "platform/base/pending_task.h"

namespace base {

// Told around every task a thread's queue runs, nested loops included.
class TaskObserver {
 public:
  virtual void WillProcessTask(const PendingTask& pending_task,
                               bool was_blocked_or_low_priority) = 0;
  // `pending_task.task` has run and is null by now.
  virtual void DidProcessTask(const PendingTask& pending_task) = 0;

 protected:
  virtual ~TaskObserver() = default;
};

}  // namespace base

#endif  // PLATFORM_BASE_TASK_TASK_OBSERVER_H_
