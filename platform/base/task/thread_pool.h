#ifndef PLATFORM_BASE_TASK_THREAD_POOL_H_
#define PLATFORM_BASE_TASK_THREAD_POOL_H_

#include <utility>

#include "platform/base/functional/callback.h"
#include "platform/base/location.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/base/task/task_runner.h"
#include "platform/base/task/task_traits.h"
#include "platform/base/time/time.h"

namespace base {

namespace internal {
class ThreadPoolCore;
}  // namespace internal

enum class SingleThreadTaskRunnerThreadMode {
  SHARED,
  DEDICATED,
};

// Posts to the process's `ThreadPoolInstance`, which must exist. Callable
// from any thread. Replies go to the caller's default sequenced runner.
class ThreadPool {
 public:
  ThreadPool() = delete;

  static bool PostTask(const Location& from_here, OnceClosure task);
  static bool PostTask(const Location& from_here,
                       const TaskTraits& traits,
                       OnceClosure task);
  static bool PostDelayedTask(const Location& from_here,
                              OnceClosure task,
                              TimeDelta delay);
  static bool PostDelayedTask(const Location& from_here,
                              const TaskTraits& traits,
                              OnceClosure task,
                              TimeDelta delay);
  static bool PostTaskAndReply(const Location& from_here,
                               OnceClosure task,
                               OnceClosure reply);
  static bool PostTaskAndReply(const Location& from_here,
                               const TaskTraits& traits,
                               OnceClosure task,
                               OnceClosure reply);

  template <typename TaskReturn, typename ReplyArg>
  static bool PostTaskAndReplyWithResult(const Location& from_here,
                                         OnceCallback<TaskReturn()> task,
                                         OnceCallback<void(ReplyArg)> reply) {
    return PostTaskAndReplyWithResult(from_here, TaskTraits(), std::move(task),
                                      std::move(reply));
  }
  template <typename TaskReturn, typename ReplyArg>
  static bool PostTaskAndReplyWithResult(const Location& from_here,
                                         const TaskTraits& traits,
                                         OnceCallback<TaskReturn()> task,
                                         OnceCallback<void(ReplyArg)> reply) {
    return CreateTaskRunner(traits)->PostTaskAndReplyWithResult(
        from_here, std::move(task), std::move(reply));
  }

  // Tasks may run at once on several workers.
  static scoped_refptr<TaskRunner> CreateTaskRunner(const TaskTraits& traits);
  // Tasks run one at a time, in order, on any worker; inside them the
  // runner is the current default sequenced runner.
  static scoped_refptr<SequencedTaskRunner> CreateSequencedTaskRunner(
      const TaskTraits& traits);
  // Tasks run on a thread of their own.
  static scoped_refptr<SingleThreadTaskRunner> CreateSingleThreadTaskRunner(
      const TaskTraits& traits);
  // As above, on a thread that has joined a single-threaded COM apartment
  // before its first task. In shared mode every call gets the pool's one
  // such runner; in dedicated mode a new thread.
  static scoped_refptr<SingleThreadTaskRunner> CreateCOMSTATaskRunner(
      const TaskTraits& traits,
      SingleThreadTaskRunnerThreadMode thread_mode =
          SingleThreadTaskRunnerThreadMode::SHARED);

 private:
  // The process's pool; CHECKs that there is one.
  static const scoped_refptr<internal::ThreadPoolCore>& Core();
};

}  // namespace base

#endif  // PLATFORM_BASE_TASK_THREAD_POOL_H_
