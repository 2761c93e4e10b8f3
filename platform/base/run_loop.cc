/*
 * Drives the thread's task queue until a quit flag is set. Run alternates between taking a task,
 * testing the flags and sleeping. The flags live in a ref-counted QuitState together with the
 * queue, so other threads can set them and wake the loop. The executor's run depth, shared by the
 * loops on a thread, tells a nested loop from the outermost one.
 */
#include "platform/base/run_loop.h"

#include <utility>

#include "platform/base/check.h"
#include "platform/base/functional/bind.h"
#include "platform/base/pending_task.h"
#include "platform/base/task/single_thread_task_executor.h"
#include "platform/base/task/thread_task_queue_internal.h"

namespace base {

namespace {

// Checks the pointer inside the initializer list, because the next member's initializer already
// dereferences it.
SingleThreadTaskExecutor* CheckedExecutor(SingleThreadTaskExecutor* executor) {
  CHECK(executor) << "a RunLoop needs a task executor on its thread";
  return executor;
}

}  // namespace

RunLoop::QuitState::QuitState(scoped_refptr<internal::ThreadTaskQueue> queue)
    : queue_(std::move(queue)) {}

RunLoop::QuitState::~QuitState() = default;

void RunLoop::QuitState::Quit() {
  // The flag is set before the wake, so that a loop woken by it finds the flag set instead of
  // going back to sleep.
  quit_.Set();
  queue_->Wake();
}

void RunLoop::QuitState::QuitWhenIdle() {
  quit_when_idle_.Set();
  queue_->Wake();
}

RunLoop::RunLoop()
    : executor_(
          CheckedExecutor(SingleThreadTaskExecutor::GetForCurrentThread())),
      quit_state_(MakeRefCounted<QuitState>(executor_->queue_)) {}

RunLoop::~RunLoop() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  CHECK(!running_);
}

void RunLoop::Run() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  CHECK(!ran_) << "a RunLoop runs once";
  CHECK_EQ(executor_, SingleThreadTaskExecutor::GetForCurrentThread());
  ran_ = true;
  running_ = true;
  internal::ThreadTaskQueue* queue = executor_->queue_.get();
  // The outermost loop raises the depth to 1 and is not nested; a loop run from one of its tasks
  // raises it to 2 and is.
  const bool nested = ++executor_->run_depth_ > 1;
  while (!quit_state_->quit()) {
    PendingTask task;
    if (queue->TakeTask(nested, &task)) {
      executor_->RunTask(task);
      // Goes back to test Quit before another task, so Quit leaves the remaining tasks queued. The
      // idle flag is reached only when no task could be taken.
      continue;
    }
    if (quit_state_->quit_when_idle()) {
      break;
    }
    queue->WaitForWork(nested);
  }
  --executor_->run_depth_;
  running_ = false;
}

void RunLoop::RunUntilIdle() {
  // Set before Run, so the loop ends the first time it finds no task to take instead of sleeping.
  QuitWhenIdle();
  Run();
}

void RunLoop::Quit() {
  quit_state_->Quit();
}

void RunLoop::QuitWhenIdle() {
  quit_state_->QuitWhenIdle();
}

RepeatingClosure RunLoop::QuitClosure() {
  // Binds the shared state rather than this loop, which may be destroyed before the closure runs.
  return BindRepeating(&QuitState::Quit, quit_state_);
}

RepeatingClosure RunLoop::QuitWhenIdleClosure() {
  return BindRepeating(&QuitState::QuitWhenIdle, quit_state_);
}

// static
bool RunLoop::IsRunningOnCurrentThread() {
  SingleThreadTaskExecutor* executor =
      SingleThreadTaskExecutor::GetForCurrentThread();
  return executor && executor->run_depth_ > 0;
}

// static
bool RunLoop::IsNestedOnCurrentThread() {
  SingleThreadTaskExecutor* executor =
      SingleThreadTaskExecutor::GetForCurrentThread();
  return executor && executor->run_depth_ > 1;
}

}  // namespace base
