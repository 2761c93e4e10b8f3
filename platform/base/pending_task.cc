/*
 * Defines the construction, moves and destruction of a queued task; the closure is moved along,
 * never copied.
 */
#include "platform/base/pending_task.h"

#include <utility>

namespace base {

PendingTask::PendingTask() = default;

// Takes no sequence number: `sequence_num` stays 0 from its declaration until something sets it.
PendingTask::PendingTask(const Location& posted_from,
                         OnceClosure task,
                         TimeTicks queue_time,
                         TimeTicks delayed_run_time,
                         Nestable nestable)
    : task(std::move(task)),
      posted_from(posted_from),
      queue_time(queue_time),
      delayed_run_time(delayed_run_time),
      nestable(nestable) {}

PendingTask::PendingTask(PendingTask&& other) = default;
PendingTask& PendingTask::operator=(PendingTask&& other) = default;
PendingTask::~PendingTask() = default;

}  // namespace base
