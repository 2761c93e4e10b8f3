/*
 * Ties a thread to a queue, a runner and a sequence token, and records the executor in a
 * thread-local pointer read through `GetForCurrentThread`. The public constructor makes a new
 * queue on the thread's own token, while the private one takes a queue made beforehand. `RunTask`
 * wraps a single task in the observers' calls.
 */
#include "platform/base/task/single_thread_task_executor.h"

#include <utility>

#include "platform/base/check.h"
#include "platform/base/task/thread_task_queue_internal.h"

namespace base {

namespace {

thread_local SingleThreadTaskExecutor* g_current_executor = nullptr;

scoped_refptr<internal::ThreadTaskQueue> MakeQueueForCurrentThread() {
  // The queue joins the thread's own sequence, so checkers bound before the
  // executor existed stay valid.
  return MakeRefCounted<internal::ThreadTaskQueue>(
      internal::SequenceToken::GetForCurrentThread());
}

}  // namespace

SingleThreadTaskExecutor::SingleThreadTaskExecutor()
    : SingleThreadTaskExecutor(MakeQueueForCurrentThread(), nullptr) {}

// Initializers run in member order: a null `task_runner` is replaced by one built over `queue_`,
// and the default handle then installs `task_runner_`, so those two members must stay declared
// before their users.
SingleThreadTaskExecutor::SingleThreadTaskExecutor(
    scoped_refptr<internal::ThreadTaskQueue> queue,
    scoped_refptr<SingleThreadTaskRunner> task_runner)
    : queue_(std::move(queue)),
      task_runner_(task_runner
                       ? std::move(task_runner)
                       : MakeRefCounted<internal::ThreadTaskRunner>(queue_)),
      sequence_scope_(queue_->token()),
      default_handle_(task_runner_) {
  CHECK(!g_current_executor) << "a thread has one task executor at most";
  g_current_executor = this;
}

SingleThreadTaskExecutor::~SingleThreadTaskExecutor() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  CHECK_EQ(run_depth_, 0) << "task executor destroyed inside a run loop";
  // Still the current executor: destructors of queued tasks may look for it.
  queue_->CloseAndDeleteTasks();
  g_current_executor = nullptr;
}

// static
SingleThreadTaskExecutor* SingleThreadTaskExecutor::GetForCurrentThread() {
  return g_current_executor;
}

void SingleThreadTaskExecutor::RunTask(PendingTask& task) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  for (TaskObserver& observer : task_observers_) {
    observer.WillProcessTask(task, /*was_blocked_or_low_priority=*/false);
  }
  std::move(task.task).Run();
  // Walks the list afresh, so an observer added by the task itself can hear `DidProcessTask`
  // without an earlier `WillProcessTask`.
  for (TaskObserver& observer : task_observers_) {
    observer.DidProcessTask(task);
  }
}

}  // namespace base
