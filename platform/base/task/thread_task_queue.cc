/*
 * Carries tasks from posting threads to the one thread that runs them, and puts that thread to
 * sleep when nothing is due. A runner stamps a closure with its run time and hands it to the
 * queue, which files it as ready or delayed; the owning thread alternates between taking tasks and
 * waiting. The wait has three forms (an external waiter, epoll over watched descriptors, or a
 * condition variable), and signalling has to match the one in use. One lock guards the queue's
 * changing state, and it is released around blocking waits, watch closures and the destruction of
 * closures.
 */
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "platform/base/check.h"
#include "platform/base/task/thread_task_queue_internal.h"

namespace base::internal {

ThreadTaskQueue::ThreadTaskQueue(SequenceToken token) : token_(token) {}

ThreadTaskQueue::~ThreadTaskQueue() {
  if (epoll_fd_ >= 0) {
    close(epoll_fd_);
    close(wake_fd_);
  }
}

bool ThreadTaskQueue::Post(PendingTask task) {
  AutoLock hold(lock_);
  if (closed_) {
    // `task` is a parameter, so it outlives `hold`: a refused closure is destroyed after the lock
    // is released.
    return false;
  }
  task.sequence_num = next_sequence_num_++;
  if (task.delayed_run_time.is_null()) {
    ready_.push_back(std::move(task));
  } else {
    // The sequence number keeps keys unique and breaks ties: two tasks due at the same tick run in
    // the order they were posted.
    std::pair<TimeTicks, int64_t> key(task.delayed_run_time, task.sequence_num);
    delayed_.emplace(key, std::move(task));
  }
  // A new delayed task may be due before the current wait ends.
  SignalLocked();
  return true;
}

void ThreadTaskQueue::SignalLocked() {
  if (waiter_) {
    // A thread that is not in its wait looks at the queue before the next
    // one, so only a waiting thread needs waking (each wake is a system
    // call, and a thread posting to itself would pay it for nothing).
    if (in_waiter_) {
      waiter_->Wake();
    }
    return;
  }
  work_cv_.Signal();
  // One unread write is enough to end a poll, so later posts skip the system call until
  // `PollLocked` reads the eventfd. A write that lands just after `epoll_wait` returned stays
  // readable and ends the next poll at once.
  if (polling_ && !wake_written_) {
    uint64_t one = 1;
    wake_written_ = write(wake_fd_, &one, sizeof(one)) == sizeof(one);
  }
}

void ThreadTaskQueue::MoveDueDelayedTasksLocked(TimeTicks now) {
  while (!delayed_.empty() && delayed_.begin()->first.first <= now) {
    ready_.push_back(std::move(delayed_.begin()->second));
    delayed_.erase(delayed_.begin());
  }
}

// Must agree with `TakeTask`: if a nested wait counted non-nestable tasks as work, it would return
// at once, find nothing to take, and spin.
bool ThreadTaskQueue::HasTaskLocked(bool nested) const {
  if (!nested && !deferred_.empty()) {
    return true;
  }
  for (const PendingTask& task : ready_) {
    if (!nested || task.nestable == Nestable::kNestable) {
      return true;
    }
  }
  return false;
}

bool ThreadTaskQueue::TakeTask(bool nested, PendingTask* task) {
  AutoLock hold(lock_);
  MoveDueDelayedTasksLocked(TimeTicks::Now());
  // Deferred tasks left `ready_` earlier than anything still in it, so taking them first keeps
  // post order. With N (non-nestable) then A ready, a nested call defers N and returns A; the next
  // top-level call returns N.
  if (!nested && !deferred_.empty()) {
    *task = std::move(deferred_.front());
    deferred_.pop_front();
    return true;
  }
  while (!ready_.empty()) {
    PendingTask next = std::move(ready_.front());
    ready_.pop_front();
    if (nested && next.nestable == Nestable::kNonNestable) {
      deferred_.push_back(std::move(next));
      continue;
    }
    *task = std::move(next);
    return true;
  }
  return false;
}

bool ThreadTaskQueue::IsIdle(bool nested) {
  AutoLock hold(lock_);
  MoveDueDelayedTasksLocked(TimeTicks::Now());
  return !HasTaskLocked(nested);
}

void ThreadTaskQueue::WaitForWork(bool nested) {
  AutoLock hold(lock_);
  while (!wake_pending_) {
    TimeTicks now = TimeTicks::Now();
    // Uses the same `now` as the timeouts below, so whatever stays in `delayed_` is strictly later
    // and each computed timeout is positive.
    MoveDueDelayedTasksLocked(now);
    if (HasTaskLocked(nested)) {
      break;
    }
    if (waiter_) {
      TimeDelta timeout = delayed_.empty()
                              ? TimeDelta::Max()
                              : delayed_.begin()->first.first - now;
      ThreadWaiter* waiter = waiter_;
      // Set before the lock is released, so a post arriving between the unlock and `Wait` still
      // calls `Wake`, which the waiter must remember.
      in_waiter_ = true;
      {
        AutoUnlock unlock(lock_);
        waiter->Wait(timeout);
      }
      in_waiter_ = false;
    } else if (!watches_.empty()) {
      PollLocked(now);
    } else if (delayed_.empty()) {
      work_cv_.Wait();
    } else {
      work_cv_.TimedWait(delayed_.begin()->first.first - now);
    }
  }
  // Several `Wake` calls before this point collapse into one, and end only this wait.
  wake_pending_ = false;
}

void ThreadTaskQueue::PollLocked(TimeTicks now) {
  // -1 blocks without limit. The cap below keeps the cast within `int`; if it, or a failed
  // `epoll_wait`, ends the poll early, the loop in `WaitForWork` simply goes round again.
  int timeout_ms = -1;
  if (!delayed_.empty()) {
    // Rounded up: waking early would only wait again.
    timeout_ms = static_cast<int>(std::min<int64_t>(
        (delayed_.begin()->first.first - now).InMillisecondsRoundedUp(),
        1 << 30));
  }
  constexpr int kMaxEvents = 16;
  epoll_event events[kMaxEvents];
  polling_ = true;
  int ready;
  {
    AutoUnlock unlock(lock_);
    ready = epoll_wait(epoll_fd_, events, kMaxEvents, timeout_ms);
  }
  polling_ = false;
  for (int i = 0; i < ready; ++i) {
    uint64_t id = events[i].data.u64;
    if (id == 0) {
      uint64_t count;
      if (read(wake_fd_, &count, sizeof(count)) == sizeof(count)) {
        wake_written_ = false;
      }
      continue;
    }
    // Looked up afresh for each event, since an earlier closure or another thread may have removed
    // the watch while the lock was released. Ids are not reused, so a stale event cannot reach a
    // newer watch.
    auto watch = watches_.find(id);
    if (watch == watches_.end()) {
      continue;
    }
    RepeatingClosure on_readable = watch->second.on_readable;
    // Run and destroyed unlocked: the closure's owner may post.
    AutoUnlock unlock(lock_);
    on_readable.Run();
    // Explicit because `unlock` is destroyed before `on_readable`: otherwise the last copy of a
    // removed closure could die with the lock held again.
    on_readable.Reset();
  }
}

uint64_t ThreadTaskQueue::AddWatch(int fd, RepeatingClosure on_readable) {
  AutoLock hold(lock_);
  if (closed_) {
    return 0;
  }
  if (epoll_fd_ < 0) {
    // Without them (out of descriptors, say) there is no watch; whoever
    // else waits on the descriptor serves it.
    int epoll_fd = epoll_create1(EPOLL_CLOEXEC);
    int wake_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    epoll_event wake{};
    wake.events = EPOLLIN;
    // Zero marks the wake descriptor; watch ids start at 1.
    wake.data.u64 = 0;
    // On failure the members stay at -1, so the next `AddWatch` tries again.
    if (epoll_fd < 0 || wake_fd < 0 ||
        epoll_ctl(epoll_fd, EPOLL_CTL_ADD, wake_fd, &wake) != 0) {
      for (int fd : {epoll_fd, wake_fd}) {
        if (fd >= 0) {
          close(fd);
        }
      }
      return 0;
    }
    epoll_fd_ = epoll_fd;
    wake_fd_ = wake_fd;
  }
  uint64_t id = next_watch_id_++;
  // Exclusive: when others wait on the same descriptor too (a reader
  // thread, say), one wake-up goes to a waiter, this thread first.
  epoll_event event{};
  event.events = EPOLLIN | EPOLLEXCLUSIVE;
  event.data.u64 = id;
  if (epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, fd, &event) != 0) {
    return 0;
  }
  // The lock is held since registration, so a poll that already reports this id cannot look it up
  // before it is stored.
  watches_[id] = Watch{fd, std::move(on_readable)};
  return id;
}

void ThreadTaskQueue::RemoveWatch(uint64_t id) {
  RepeatingClosure removed;
  AutoLock hold(lock_);
  auto it = watches_.find(id);
  if (it == watches_.end()) {
    return;
  }
  // Moved out so that erasing the entry destroys no bound state under the lock.
  removed = std::move(it->second.on_readable);
  epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, it->second.fd, nullptr);
  watches_.erase(it);
  AutoUnlock unlock(lock_);
  removed.Reset();
}

void ThreadTaskQueue::SetWaiter(ThreadWaiter* waiter) {
  AutoLock hold(lock_);
  waiter_ = waiter;
}

void ThreadTaskQueue::Wake() {
  AutoLock hold(lock_);
  wake_pending_ = true;
  SignalLocked();
}

void ThreadTaskQueue::CloseAndDeleteTasks() {
  std::deque<PendingTask> ready;
  std::deque<PendingTask> deferred;
  std::map<std::pair<TimeTicks, int64_t>, PendingTask> delayed;
  std::map<uint64_t, Watch> watches;
  {
    AutoLock hold(lock_);
    // Set in the same locked section as the swaps, so no task or watch can slip in after the
    // containers are emptied.
    closed_ = true;
    ready.swap(ready_);
    deferred.swap(deferred_);
    delayed.swap(delayed_);
    watches.swap(watches_);
  }
  // Destroyed here, unlocked: their bound state may post (and be refused).
}

ThreadTaskRunner::ThreadTaskRunner(scoped_refptr<ThreadTaskQueue> queue)
    : queue_(std::move(queue)) {}

ThreadTaskRunner::~ThreadTaskRunner() = default;

bool ThreadTaskRunner::PostDelayedTask(const Location& from_here,
                                       OnceClosure task,
                                       TimeDelta delay) {
  return Post(from_here, std::move(task), delay, Nestable::kNestable);
}

bool ThreadTaskRunner::PostNonNestableDelayedTask(const Location& from_here,
                                                  OnceClosure task,
                                                  TimeDelta delay) {
  return Post(from_here, std::move(task), delay, Nestable::kNonNestable);
}

bool ThreadTaskRunner::RunsTasksInCurrentSequence() const {
  return SequenceToken::GetForCurrentThread() == queue_->token();
}

bool ThreadTaskRunner::Post(const Location& from_here,
                            OnceClosure task,
                            TimeDelta delay,
                            Nestable nestable) {
  CHECK(task) << "posting a null task from " << from_here.ToString();
  TimeTicks now = TimeTicks::Now();
  // A zero or negative delay gives a null time, which the queue files as ready at once; 5 ms gives
  // `now` + 5 ms and goes to the delayed map.
  TimeTicks run_time = delay.is_positive() ? now + delay : TimeTicks();
  return queue_->Post(
      PendingTask(from_here, std::move(task), now, run_time, nestable));
}

}  // namespace base::internal
