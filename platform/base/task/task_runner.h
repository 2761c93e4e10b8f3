#ifndef PLATFORM_BASE_TASK_TASK_RUNNER_H_
#define PLATFORM_BASE_TASK_TASK_RUNNER_H_

#include <memory>
#include <optional>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/functional/callback.h"
#include "platform/base/location.h"
#include "platform/base/memory/ref_counted.h"
#include "platform/base/time/time.h"

namespace base {

// Runs posted tasks somewhere: a thread, a sequence, the pool. Posting is
// thread-safe. A task that cannot be posted (its queue is gone) is destroyed
// without running, and the post returns false.
class TaskRunner : public RefCountedThreadSafe<TaskRunner> {
 public:
  TaskRunner(const TaskRunner&) = delete;
  TaskRunner& operator=(const TaskRunner&) = delete;

  bool PostTask(const Location& from_here, OnceClosure task);
  // Runs `task` no sooner than `delay` from now.
  virtual bool PostDelayedTask(const Location& from_here,
                               OnceClosure task,
                               TimeDelta delay) = 0;

  // Runs `task` here, then `reply` on the calling sequence's default runner
  // (which must exist). If either cannot run, `reply` is destroyed without
  // running, on the calling sequence when it can still take a task.
  bool PostTaskAndReply(const Location& from_here,
                        OnceClosure task,
                        OnceClosure reply);

  // As `PostTaskAndReply`, passing the task's result to the reply.
  template <typename TaskReturn, typename ReplyArg>
  bool PostTaskAndReplyWithResult(const Location& from_here,
                                  OnceCallback<TaskReturn()> task,
                                  OnceCallback<void(ReplyArg)> reply) {
    CHECK(task);
    CHECK(reply);
    // The reply owns the result slot; it runs only after the task filled it.
    auto result = std::make_unique<std::optional<TaskReturn>>();
    std::optional<TaskReturn>* slot = result.get();
    return PostTaskAndReply(
        from_here,
        BindOnce(
            [](OnceCallback<TaskReturn()> task,
               std::optional<TaskReturn>* slot) {
              slot->emplace(std::move(task).Run());
            },
            std::move(task), Unretained(slot)),
        BindOnce(
            [](OnceCallback<void(ReplyArg)> reply,
               std::unique_ptr<std::optional<TaskReturn>> result) {
              std::move(reply).Run(std::move(**result));
            },
            std::move(reply), std::move(result)));
  }

 protected:
  friend class RefCountedThreadSafe<TaskRunner>;

  TaskRunner();
  virtual ~TaskRunner();
};

}  // namespace base

#endif  // PLATFORM_BASE_TASK_TASK_RUNNER_H_
