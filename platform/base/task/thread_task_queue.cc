#include <utility>

#include "platform/base/check.h"
#include "platform/base/task/thread_task_queue_internal.h"

namespace base::internal {

ThreadTaskQueue::ThreadTaskQueue(SequenceToken token) : token_(token) {}

ThreadTaskQueue::~ThreadTaskQueue() = default;

bool ThreadTaskQueue::Post(PendingTask task) {
  AutoLock hold(lock_);
  if (closed_) {
    return false;
  }
  task.sequence_num = next_sequence_num_++;
  if (task.delayed_run_time.is_null()) {
    ready_.push_back(std::move(task));
  } else {
    std::pair<TimeTicks, int64_t> key(task.delayed_run_time, task.sequence_num);
    delayed_.emplace(key, std::move(task));
  }
  // A new delayed task may be due before the current wait ends.
  work_cv_.Signal();
  return true;
}

void ThreadTaskQueue::MoveDueDelayedTasksLocked(TimeTicks now) {
  while (!delayed_.empty() && delayed_.begin()->first.first <= now) {
    ready_.push_back(std::move(delayed_.begin()->second));
    delayed_.erase(delayed_.begin());
  }
}

bool ThreadTaskQueue::HasTaskLocked(bool nested) const {
  if (!nested && !deferred_.empty()) {
    return true;
  }
  for (const PendingTask& task : ready_) {
    if (!nested || task.nestable == Nestable::kNestable) {
      return true;
    }
  }
  return false;
}

bool ThreadTaskQueue::TakeTask(bool nested, PendingTask* task) {
  AutoLock hold(lock_);
  MoveDueDelayedTasksLocked(TimeTicks::Now());
  if (!nested && !deferred_.empty()) {
    *task = std::move(deferred_.front());
    deferred_.pop_front();
    return true;
  }
  while (!ready_.empty()) {
    PendingTask next = std::move(ready_.front());
    ready_.pop_front();
    if (nested && next.nestable == Nestable::kNonNestable) {
      deferred_.push_back(std::move(next));
      continue;
    }
    *task = std::move(next);
    return true;
  }
  return false;
}

bool ThreadTaskQueue::IsIdle(bool nested) {
  AutoLock hold(lock_);
  MoveDueDelayedTasksLocked(TimeTicks::Now());
  return !HasTaskLocked(nested);
}

void ThreadTaskQueue::WaitForWork(bool nested) {
  AutoLock hold(lock_);
  while (!wake_pending_) {
    TimeTicks now = TimeTicks::Now();
    MoveDueDelayedTasksLocked(now);
    if (HasTaskLocked(nested)) {
      break;
    }
    if (delayed_.empty()) {
      work_cv_.Wait();
    } else {
      work_cv_.TimedWait(delayed_.begin()->first.first - now);
    }
  }
  wake_pending_ = false;
}

void ThreadTaskQueue::Wake() {
  AutoLock hold(lock_);
  wake_pending_ = true;
  work_cv_.Signal();
}

void ThreadTaskQueue::CloseAndDeleteTasks() {
  std::deque<PendingTask> ready;
  std::deque<PendingTask> deferred;
  std::map<std::pair<TimeTicks, int64_t>, PendingTask> delayed;
  {
    AutoLock hold(lock_);
    closed_ = true;
    ready.swap(ready_);
    deferred.swap(deferred_);
    delayed.swap(delayed_);
  }
  // Destroyed here, unlocked: their bound state may post (and be refused).
}

ThreadTaskRunner::ThreadTaskRunner(scoped_refptr<ThreadTaskQueue> queue)
    : queue_(std::move(queue)) {}

ThreadTaskRunner::~ThreadTaskRunner() = default;

bool ThreadTaskRunner::PostDelayedTask(const Location& from_here,
                                       OnceClosure task,
                                       TimeDelta delay) {
  return Post(from_here, std::move(task), delay, Nestable::kNestable);
}

bool ThreadTaskRunner::PostNonNestableDelayedTask(const Location& from_here,
                                                  OnceClosure task,
                                                  TimeDelta delay) {
  return Post(from_here, std::move(task), delay, Nestable::kNonNestable);
}

bool ThreadTaskRunner::RunsTasksInCurrentSequence() const {
  return SequenceToken::GetForCurrentThread() == queue_->token();
}

bool ThreadTaskRunner::Post(const Location& from_here,
                            OnceClosure task,
                            TimeDelta delay,
                            Nestable nestable) {
  CHECK(task) << "posting a null task from " << from_here.ToString();
  TimeTicks now = TimeTicks::Now();
  TimeTicks run_time = delay.is_positive() ? now + delay : TimeTicks();
  return queue_->Post(
      PendingTask(from_here, std::move(task), now, run_time, nestable));
}

}  // namespace base::internal
