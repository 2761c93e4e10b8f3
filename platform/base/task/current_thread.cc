/*
 * Hands out a thin handle to the calling thread's executor and forwards calls to that executor's
 * observers, runner or queue. `Get` fails a CHECK when the thread has no executor, so callers
 * unsure of it ask `IsSet` first.
 */
#include "platform/base/task/current_thread.h"

#include "platform/base/check.h"
#include "platform/base/task/single_thread_task_executor.h"
#include "platform/base/task/thread_task_queue_internal.h"

namespace base {

// static
CurrentThread CurrentThread::Get() {
  SingleThreadTaskExecutor* executor =
      SingleThreadTaskExecutor::GetForCurrentThread();
  CHECK(executor) << "no task executor on this thread";
  return CurrentThread(executor);
}

// static
bool CurrentThread::IsSet() {
  return SingleThreadTaskExecutor::GetForCurrentThread() != nullptr;
}

void CurrentThread::AddTaskObserver(TaskObserver* observer) {
  DCHECK_CALLED_ON_VALID_THREAD(executor_->thread_checker_);
  executor_->task_observers_.AddObserver(observer);
}

void CurrentThread::RemoveTaskObserver(TaskObserver* observer) {
  DCHECK_CALLED_ON_VALID_THREAD(executor_->thread_checker_);
  executor_->task_observers_.RemoveObserver(observer);
}

scoped_refptr<SingleThreadTaskRunner> CurrentThread::task_runner() const {
  return executor_->task_runner();
}

bool CurrentThread::IsIdleForTesting() {
  // A depth of 1 is the outermost loop and passes false; 2 or more means a nested loop and passes
  // true.
  return executor_->queue_->IsIdle(executor_->run_depth_ > 1);
}

}  // namespace base
