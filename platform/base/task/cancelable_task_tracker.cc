/*
 * Keeps each pending reply in a map under its id and posts only that id, so canceling means
 * erasing the entry. Once the task is done, `Finish` arrives through a weak pointer, looks the id
 * up and runs the reply if it is still there.
 */
#include "platform/base/task/cancelable_task_tracker.h"

#include "platform/base/check.h"

namespace base {

CancelableTaskTracker::CancelableTaskTracker() = default;

CancelableTaskTracker::~CancelableTaskTracker() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  TryCancelAll();
}

CancelableTaskTracker::TaskId CancelableTaskTracker::PostTaskAndReply(
    TaskRunner* runner,
    const Location& from_here,
    OnceClosure task,
    OnceClosure reply) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  CHECK(runner);
  // Ids count up from 1, also past a failed post: if 1 fails, the next is 2, and neither equals
  // `kBadTaskId`.
  const TaskId id = next_id_++;
  replies_.emplace(id, std::move(reply));
  if (!runner->PostTaskAndReply(from_here, std::move(task),
                                BindOnce(&CancelableTaskTracker::Finish,
                                         weak_factory_.GetWeakPtr(), id))) {
    replies_.erase(id);
    return kBadTaskId;
  }
  return id;
}

void CancelableTaskTracker::TryCancel(TaskId id) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  auto found = replies_.find(id);
  if (found == replies_.end()) {
    return;
  }
  // Taken out first: destroying the reply may reach back into the tracker.
  OnceClosure dropped = std::move(found->second);
  replies_.erase(found);
}

void CancelableTaskTracker::TryCancelAll() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // The replies die with this local at the end of the scope, when the tracker already shows an
  // empty map.
  std::map<TaskId, OnceClosure> dropped = std::move(replies_);
  replies_.clear();
}

bool CancelableTaskTracker::HasTrackedTasks() const {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  return !replies_.empty();
}

void CancelableTaskTracker::Finish(TaskId id) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  auto found = replies_.find(id);
  if (found == replies_.end()) {
    return;
  }
  // Moved out and erased before it runs, since the reply may cancel, post or delete the tracker;
  // no member is touched afterwards.
  OnceClosure reply = std::move(found->second);
  replies_.erase(found);
  std::move(reply).Run();
}

}  // namespace base
