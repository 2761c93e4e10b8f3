#ifndef PLATFORM_BASE_TASK_SINGLE_THREAD_TASK_EXECUTOR_H_
#define PLATFORM_BASE_TASK_SINGLE_THREAD_TASK_EXECUTOR_H_

#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/observer_list.h"
#include "platform/base/pending_task.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/base/task/task_observer.h"
#include "platform/base/threading/sequence_token_internal.h"
#include "platform/base/threading/thread_checker.h"

namespace base {

namespace internal {
class ThreadTaskQueue;
}  // namespace internal

// Gives the calling thread a task queue and makes its runner the thread's
// default; a `RunLoop` then runs the queue. A stack object of the thread it
// serves, at most one per thread. Its destruction closes the queue: tasks
// still queued are destroyed here, unrun, and later posts fail.
class SingleThreadTaskExecutor {
 public:
  SingleThreadTaskExecutor();
  SingleThreadTaskExecutor(const SingleThreadTaskExecutor&) = delete;
  SingleThreadTaskExecutor& operator=(const SingleThreadTaskExecutor&) = delete;
  ~SingleThreadTaskExecutor();

  const scoped_refptr<SingleThreadTaskRunner>& task_runner() const {
    return task_runner_;
  }

 private:
  friend class CurrentThread;
  friend class FileDescriptorWatch;
  friend class RunLoop;
  friend class Thread;

  // For `Thread`, which makes the queue before its thread starts so that
  // tasks can be posted at once.
  SingleThreadTaskExecutor(scoped_refptr<internal::ThreadTaskQueue> queue,
                           scoped_refptr<SingleThreadTaskRunner> task_runner);

  static SingleThreadTaskExecutor* GetForCurrentThread();

  // Runs one task between the task observers' calls.
  void RunTask(PendingTask& task);

  THREAD_CHECKER(thread_checker_);
  const scoped_refptr<internal::ThreadTaskQueue> queue_;
  const scoped_refptr<SingleThreadTaskRunner> task_runner_;
  internal::ScopedSetSequenceTokenForCurrentThread sequence_scope_;
  SingleThreadTaskRunner::CurrentDefaultHandle default_handle_;
  ObserverList<TaskObserver> task_observers_;
  // How many `RunLoop`s run on this thread, nested in one another.
  int run_depth_ = 0;
};

}  // namespace base

#endif  // PLATFORM_BASE_TASK_SINGLE_THREAD_TASK_EXECUTOR_H_
