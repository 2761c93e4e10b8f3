#ifndef PLATFORM_BASE_TASK_CANCELABLE_TASK_TRACKER_H_
#define PLATFORM_BASE_TASK_CANCELABLE_TASK_TRACKER_H_

#include <cstdint>
#include <map>
#include <optional>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/functional/callback.h"
#include "platform/base/location.h"
#include "platform/base/memory/ref_counted.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/base/task/task_runner.h"
#include "platform/base/threading/thread_checker.h"

namespace base {

// Tracks replies of work posted elsewhere so that their owner can drop them:
// a reply runs on the tracker's thread after its task, unless the tracker
// canceled it or is gone by then. A canceled reply is destroyed at once on
// the tracker's thread; its task may still run. Lives on the thread that
// posts.
class CancelableTaskTracker {
 public:
  using TaskId = int64_t;
  static constexpr TaskId kBadTaskId = 0;

  CancelableTaskTracker();
  CancelableTaskTracker(const CancelableTaskTracker&) = delete;
  CancelableTaskTracker& operator=(const CancelableTaskTracker&) = delete;
  // Cancels every reply still tracked.
  ~CancelableTaskTracker();

  // `kBadTaskId` (and `reply` destroyed) when `runner` takes no task.
  TaskId PostTaskAndReply(TaskRunner* runner,
                          const Location& from_here,
                          OnceClosure task,
                          OnceClosure reply);

  // As `PostTaskAndReply`, passing the task's result to the reply.
  template <typename TaskReturn, typename ReplyArg>
  TaskId PostTaskAndReplyWithResult(TaskRunner* runner,
                                    const Location& from_here,
                                    OnceCallback<TaskReturn()> task,
                                    OnceCallback<void(ReplyArg)> reply) {
    // Shared by both sides: a canceled reply may go while the task still
    // writes the result.
    auto slot = MakeRefCounted<ResultSlot<TaskReturn>>();
    return PostTaskAndReply(runner, from_here,
                            BindOnce(
                                [](OnceCallback<TaskReturn()> task,
                                   scoped_refptr<ResultSlot<TaskReturn>> slot) {
                                  slot->value.emplace(std::move(task).Run());
                                },
                                std::move(task), slot),
                            BindOnce(
                                [](OnceCallback<void(ReplyArg)> reply,
                                   scoped_refptr<ResultSlot<TaskReturn>> slot) {
                                  std::move(reply).Run(std::move(*slot->value));
                                },
                                std::move(reply), slot));
  }

  // Drops the reply of `id` when it has not run yet.
  void TryCancel(TaskId id);
  void TryCancelAll();
  bool HasTrackedTasks() const;

 private:
  template <typename T>
  struct ResultSlot : RefCountedThreadSafe<ResultSlot<T>> {
    std::optional<T> value;
  };

  void Finish(TaskId id);

  std::map<TaskId, OnceClosure> replies_;
  TaskId next_id_ = 1;
  THREAD_CHECKER(thread_checker_);
  WeakPtrFactory<CancelableTaskTracker> weak_factory_{this};
};

}  // namespace base

#endif  // PLATFORM_BASE_TASK_CANCELABLE_TASK_TRACKER_H_
