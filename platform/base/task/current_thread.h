#ifndef PLATFORM_BASE_TASK_CURRENT_THREAD_H_
#define PLATFORM_BASE_TASK_CURRENT_THREAD_H_

#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/base/task/task_observer.h"

namespace base {

class SingleThreadTaskExecutor;

// The calling thread's task queue, for what concerns all its loops. A light
// handle: `CurrentThread::Get()->AddTaskObserver(this)`. Use on that thread.
class CurrentThread {
 public:
  // CHECKs that the thread has a `SingleThreadTaskExecutor`.
  static CurrentThread Get();
  static bool IsSet();

  CurrentThread* operator->() { return this; }

  // `observer` hears of every task of this thread until removed, and must be
  // removed before it is destroyed.
  void AddTaskObserver(TaskObserver* observer);
  void RemoveTaskObserver(TaskObserver* observer);

  scoped_refptr<SingleThreadTaskRunner> task_runner() const;
  // True when no task is due (delayed ones may wait).
  bool IsIdleForTesting();

 private:
  explicit CurrentThread(SingleThreadTaskExecutor* executor)
      : executor_(executor) {}

  SingleThreadTaskExecutor* executor_;  // The thread's; outlives this handle.
};

}  // namespace base

#endif  // PLATFORM_BASE_TASK_CURRENT_THREAD_H_
