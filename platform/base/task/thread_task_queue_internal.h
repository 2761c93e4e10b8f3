#ifndef PLATFORM_BASE_TASK_THREAD_TASK_QUEUE_INTERNAL_H_
#define PLATFORM_BASE_TASK_THREAD_TASK_QUEUE_INTERNAL_H_

#include <cstdint>
#include <deque>
#include <map>
#include <utility>

#include "platform/base/functional/callback.h"
#include "platform/base/memory/ref_counted.h"
#include "platform/base/pending_task.h"
#include "platform/base/synchronization/condition_variable.h"
#include "platform/base/synchronization/lock.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/base/task/thread_waiter.h"
#include "platform/base/threading/sequence_token_internal.h"

namespace base::internal {

// The task queue of one thread. Any thread posts; the owning thread takes
// tasks and waits for them. Shared with the runners handed out, so a post
// after the thread is gone finds the queue closed instead of freed memory.
class ThreadTaskQueue : public RefCountedThreadSafe<ThreadTaskQueue> {
 public:
  explicit ThreadTaskQueue(SequenceToken token);
  ThreadTaskQueue(const ThreadTaskQueue&) = delete;
  ThreadTaskQueue& operator=(const ThreadTaskQueue&) = delete;

  SequenceToken token() const { return token_; }

  // False once closed; the task is then destroyed, outside the lock.
  bool Post(PendingTask task);
  // The next task due, skipping (and keeping for later) non-nestable ones
  // when `nested`. False when none is due.
  bool TakeTask(bool nested, PendingTask* task);
  // True when `TakeTask` would find nothing.
  bool IsIdle(bool nested);
  // Blocks until a task may be due or `Wake` is called.
  void WaitForWork(bool nested);
  // Ends a `WaitForWork` now or the next one to start.
  void Wake();
  // Rejects further posts and destroys every queued task (and watch), on
  // the caller.
  void CloseAndDeleteTasks();

  // While the owning thread waits for work and `fd` is readable (or hung
  // up), `on_readable` runs there. Returns the watch's id for `RemoveWatch`,
  // 0 once closed or when `fd` cannot be watched. `fd` must stay open until
  // the watch is removed.
  uint64_t AddWatch(int fd, RepeatingClosure on_readable);
  // Any thread. Drops the closure; a run already under way may finish.
  void RemoveWatch(uint64_t id);

  // Makes the owning thread wait in `waiter` (not owned; it outlives the
  // queue's use) instead of its own wait; descriptor watches then do not
  // run. Before the thread first waits.
  void SetWaiter(ThreadWaiter* waiter);

 private:
  friend class RefCountedThreadSafe<ThreadTaskQueue>;
  ~ThreadTaskQueue();

  // Needs `lock_`.
  void MoveDueDelayedTasksLocked(TimeTicks now);
  bool HasTaskLocked(bool nested) const;
  // Ends the current wait, whichever way the thread waits.
  void SignalLocked();
  // One wait over the watched descriptors, running the ready watches.
  void PollLocked(TimeTicks now);

  struct Watch {
    int fd;
    RepeatingClosure on_readable;
  };

  const SequenceToken token_;

  Lock lock_;
  ConditionVariable work_cv_{&lock_};
  // Guarded by `lock_`:
  bool closed_ = false;
  bool wake_pending_ = false;
  int64_t next_sequence_num_ = 0;
  std::deque<PendingTask> ready_;
  // Non-nestable tasks met inside a nested loop, first at the top level.
  std::deque<PendingTask> deferred_;
  // By run time, then post order.
  std::map<std::pair<TimeTicks, int64_t>, PendingTask> delayed_;
  std::map<uint64_t, Watch> watches_;
  uint64_t next_watch_id_ = 1;
  // With watches the thread waits in `epoll_fd_`, woken through `wake_fd_`
  // (an eventfd; both made with the first watch) instead of `work_cv_`.
  int epoll_fd_ = -1;
  int wake_fd_ = -1;
  bool polling_ = false;
  bool wake_written_ = false;
  ThreadWaiter* waiter_ = nullptr;
  // From just before the owning thread enters `waiter_`'s wait until it is
  // back: a post then wakes it.
  bool in_waiter_ = false;
};

// The runner of a `ThreadTaskQueue`.
class ThreadTaskRunner : public SingleThreadTaskRunner {
 public:
  explicit ThreadTaskRunner(scoped_refptr<ThreadTaskQueue> queue);

  bool PostDelayedTask(const Location& from_here,
                       OnceClosure task,
                       TimeDelta delay) override;
  bool PostNonNestableDelayedTask(const Location& from_here,
                                  OnceClosure task,
                                  TimeDelta delay) override;
  bool RunsTasksInCurrentSequence() const override;

 private:
  ~ThreadTaskRunner() override;

  bool Post(const Location& from_here,
            OnceClosure task,
            TimeDelta delay,
            Nestable nestable);

  const scoped_refptr<ThreadTaskQueue> queue_;
};

}  // namespace base::internal

#endif  // PLATFORM_BASE_TASK_THREAD_TASK_QUEUE_INTERNAL_H_
