#ifndef PLATFORM_BASE_TASK_SINGLE_THREAD_TASK_RUNNER_H_
#define PLATFORM_BASE_TASK_SINGLE_THREAD_TASK_RUNNER_H_

#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/task/sequenced_task_runner.h"

namespace base {

// A sequenced runner whose tasks all run on one thread.
class SingleThreadTaskRunner : public SequencedTaskRunner {
 public:
  // Makes `runner` the calling thread's default runner, single-thread and
  // sequenced, for its scope; the previous ones come back after. Handles
  // nest, and are destroyed in reverse order.
  class CurrentDefaultHandle {
   public:
    explicit CurrentDefaultHandle(scoped_refptr<SingleThreadTaskRunner> runner);
    CurrentDefaultHandle(const CurrentDefaultHandle&) = delete;
    CurrentDefaultHandle& operator=(const CurrentDefaultHandle&) = delete;
    ~CurrentDefaultHandle();

   private:
    scoped_refptr<SingleThreadTaskRunner> runner_;
    SingleThreadTaskRunner* previous_;
    SequencedTaskRunner::CurrentDefaultHandle sequenced_handle_;
  };

  bool BelongsToCurrentThread() const { return RunsTasksInCurrentSequence(); }

  // The calling thread's runner; CHECKs that there is one.
  static scoped_refptr<SingleThreadTaskRunner> GetCurrentDefault();
  static bool HasCurrentDefault();

 protected:
  SingleThreadTaskRunner();
  ~SingleThreadTaskRunner() override;
};

}  // namespace base

#endif  // PLATFORM_BASE_TASK_SINGLE_THREAD_TASK_RUNNER_H_
