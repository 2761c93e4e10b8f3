/*
 * Queues jobs and runs them on worker threads, one at a time per sequence. A post puts its job in
 * a sequence, and the sequence in the ready queue of its priority; a delayed job waits in a
 * time-ordered map until a worker finds it due. `WorkerMain` takes a sequence, runs its first job
 * and queues the sequence again if jobs are left. The shared state is guarded by `lock_`, which is
 * released while closures run because they may post.
 */
#include <optional>
#include <string>
#include <utility>

#include "platform/base/check.h"
#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/task/thread_pool_core_internal.h"
#include "platform/base/task/thread_task_queue_internal.h"
#include "platform/base/threading/platform_thread.h"
#include "platform/base/threading/thread.h"
#include "platform/base/win/com_apartment.h"

namespace base::internal {

namespace {

// A null run time means run as soon as possible, so a zero or negative delay is not put off.
PendingTask MakePendingTask(const Location& from_here,
                            OnceClosure task,
                            TimeDelta delay) {
  CHECK(task) << "posting a null task from " << from_here.ToString();
  TimeTicks now = TimeTicks::Now();
  return PendingTask(from_here, std::move(task), now,
                     delay.is_positive() ? now + delay : TimeTicks());
}

}  // namespace

ThreadPoolCore::Sequence::Sequence(const TaskTraits& traits)
    : traits(traits), token(SequenceToken::Create()) {}

ThreadPoolCore::Sequence::~Sequence() = default;

ThreadPoolCore::ThreadPoolCore(std::string name) : name_(std::move(name)) {}

ThreadPoolCore::~ThreadPoolCore() = default;

// A delayed job joins its sequence only when due: post A with 10 ms and right after it B with none
// on the same sequence, and B is queued first.
bool ThreadPoolCore::Post(scoped_refptr<Sequence> sequence,
                          scoped_refptr<SequencedTaskRunner> runner,
                          PendingTask task,
                          TimeDelta delay) {
  Sequence::Job job{std::move(task), std::move(runner)};
  AutoLock hold(lock_);
  if (shutdown_started_ || join_requested_) {
    // `job` dies after `hold`: its destructors may post again.
    AutoUnlock unlock(lock_);
    job = Sequence::Job();
    return false;
  }
  job.task.sequence_num = next_sequence_num_++;
  if (delay.is_positive()) {
    DelayedKey key(job.task.delayed_run_time, job.task.sequence_num);
    delayed_.emplace(key, DelayedJob{std::move(sequence), std::move(job)});
    // A waiting worker may have to wake sooner now.
    work_cv_.Signal();
    return true;
  }
  EnqueueLocked(sequence, std::move(job));
  return true;
}

// `scheduled` keeps a sequence in at most one place, a ready queue or one worker's hands, and that
// is what makes its jobs run singly. Three quick posts to an idle sequence queue it and signal
// once; the second and third just append to `jobs`.
void ThreadPoolCore::EnqueueLocked(const scoped_refptr<Sequence>& sequence,
                                   Sequence::Job job) {
  sequence->jobs.push_back(std::move(job));
  if (sequence->scheduled) {
    return;
  }
  sequence->scheduled = true;
  ready_[static_cast<int>(sequence->traits.priority())].push_back(sequence);
  work_cv_.Signal();
}

// The map is ordered by run time and then by sequence number, so jobs due at the same instant keep
// their posting order.
void ThreadPoolCore::MoveDueDelayedJobsLocked(TimeTicks now) {
  while (!delayed_.empty() && delayed_.begin()->first.first <= now) {
    DelayedJob due = std::move(delayed_.begin()->second);
    delayed_.erase(delayed_.begin());
    EnqueueLocked(due.sequence, std::move(due.job));
  }
}

scoped_refptr<ThreadPoolCore::Sequence>
ThreadPoolCore::TakeReadySequenceLocked() {
  // From USER_BLOCKING (2) down to BEST_EFFORT (0); a lower queue is served only while the higher
  // ones are empty. The sequence taken stays `scheduled`, so posts made meanwhile do not queue it
  // a second time.
  for (int priority = 2; priority >= 0; --priority) {
    if (!ready_[priority].empty()) {
      scoped_refptr<Sequence> sequence = std::move(ready_[priority].front());
      ready_[priority].pop_front();
      return sequence;
    }
  }
  return nullptr;
}

bool ThreadPoolCore::HasReadyWorkLocked() const {
  for (const auto& queue : ready_) {
    if (!queue.empty()) {
      return true;
    }
  }
  return false;
}

// Called without the lock. `job` is taken by value so its closure and runner reference are gone
// before the worker locks again. Parallel jobs carry no runner, so no default is installed for
// them.
void ThreadPoolCore::RunJob(const Sequence& sequence, Sequence::Job job) {
  ScopedSetSequenceTokenForCurrentThread sequence_scope(sequence.token);
  std::optional<SequencedTaskRunner::CurrentDefaultHandle> default_handle;
  if (job.runner) {
    default_handle.emplace(job.runner);
  }
  std::move(job.task.task).Run();
}

void ThreadPoolCore::WorkerMain() {
  AutoLock hold(lock_);
  while (!join_requested_) {
    TimeTicks now = TimeTicks::Now();
    MoveDueDelayedJobsLocked(now);
    scoped_refptr<Sequence> sequence = TakeReadySequenceLocked();
    if (!sequence) {
      if (delayed_.empty()) {
        work_cv_.Wait();
      } else {
        work_cv_.TimedWait(delayed_.begin()->first.first - now);
      }
      continue;
    }
    TaskShutdownBehavior behavior = sequence->traits.shutdown_behavior();
    Sequence::Job job = std::move(sequence->jobs.front());
    sequence->jobs.pop_front();
    const bool blocking =
        behavior != TaskShutdownBehavior::CONTINUE_ON_SHUTDOWN;
    ++num_running_;
    if (blocking) {
      ++num_running_blocking_;
    }
    {
      AutoUnlock unlock(lock_);
      RunJob(*sequence, std::move(job));
    }
    // From here to the requeue the lock is held without a break, so a shutdown wait cannot see the
    // count drop while the sequence's next job is still in no queue.
    --num_running_;
    if (blocking) {
      --num_running_blocking_;
    }
    std::deque<Sequence::Job> dropped;
    if (sequence->jobs.empty()) {
      sequence->scheduled = false;
    } else if (shutdown_started_ &&
               behavior != TaskShutdownBehavior::BLOCK_SHUTDOWN) {
      // This sequence was with a worker, not in a ready queue, when shutdown emptied those, so its
      // leftover jobs are dropped here.
      dropped.swap(sequence->jobs);
      sequence->scheduled = false;
    } else {
      // To the back of its priority, so a long sequence takes turns with its peers.
      ready_[static_cast<int>(sequence->traits.priority())].push_back(sequence);
    }
    idle_cv_.Broadcast();
    if (!dropped.empty()) {
      AutoUnlock unlock(lock_);
      dropped.clear();
    }
  }
}

void ThreadPoolCore::SetWorkerCount(size_t count) {
  AutoLock hold(lock_);
  num_workers_ = count;
}

// Moves jobs out rather than destroying them, so the caller can do that unlocked. Delayed jobs go
// whatever their shutdown behavior; sequences a worker is running are not in `ready_` and are left
// to `WorkerMain`.
void ThreadPoolCore::TakeDroppedOnShutdownLocked(
    std::vector<Sequence::Job>* dropped) {
  for (auto& entry : delayed_) {
    dropped->push_back(std::move(entry.second.job));
  }
  delayed_.clear();
  for (auto& queue : ready_) {
    std::deque<scoped_refptr<Sequence>> kept;
    for (scoped_refptr<Sequence>& sequence : queue) {
      // Without workers nothing would ever run what shutdown waits for.
      if (num_workers_ > 0 && sequence->traits.shutdown_behavior() ==
                                  TaskShutdownBehavior::BLOCK_SHUTDOWN) {
        kept.push_back(std::move(sequence));
        continue;
      }
      for (Sequence::Job& job : sequence->jobs) {
        dropped->push_back(std::move(job));
      }
      sequence->jobs.clear();
      sequence->scheduled = false;
    }
    queue.swap(kept);
  }
}

// The flag goes up first, so nothing new gets in while the rest is dropped. What then remains in
// the ready queues is BLOCK_SHUTDOWN work, which the workers must finish before the wait ends. A
// second call returns at once, even if the first is still waiting.
void ThreadPoolCore::Shutdown() {
  std::vector<Sequence::Job> dropped;
  std::vector<std::unique_ptr<Thread>> threads;
  {
    AutoLock hold(lock_);
    if (shutdown_started_) {
      return;
    }
    shutdown_started_ = true;
    TakeDroppedOnShutdownLocked(&dropped);
  }
  dropped.clear();
  {
    AutoLock hold(lock_);
    while (HasReadyWorkLocked() || num_running_blocking_ > 0) {
      idle_cv_.Wait();
    }
    // Taken out so they are stopped unlocked; a task still running there may need `lock_` to post.
    threads.swap(dedicated_threads_);
  }
  for (std::unique_ptr<Thread>& thread : threads) {
    thread->DetachFromSequence();
    thread->Stop();
  }
}

// Running jobs of every shutdown behavior count here, delayed ones do not. A pool task must not
// call this: it would wait for itself to finish.
void ThreadPoolCore::Flush() {
  AutoLock hold(lock_);
  CHECK(num_workers_ > 0 || !HasReadyWorkLocked())
      << "flushing a thread pool that was never started";
  while (HasReadyWorkLocked() || num_running_ > 0) {
    idle_cv_.Wait();
  }
}

void ThreadPoolCore::RequestJoin() {
  AutoLock hold(lock_);
  join_requested_ = true;
  work_cv_.Broadcast();
}

void ThreadPoolCore::DeleteRemainingTasks() {
  std::vector<Sequence::Job> dropped;
  std::vector<std::unique_ptr<Thread>> threads;
  {
    AutoLock hold(lock_);
    size_t workers = num_workers_;
    num_workers_ = 0;  // Nothing is kept for workers that are gone.
    TakeDroppedOnShutdownLocked(&dropped);
    num_workers_ = workers;
    threads.swap(dedicated_threads_);
  }
  dropped.clear();
  for (std::unique_ptr<Thread>& thread : threads) {
    thread->DetachFromSequence();
    thread->Stop();
  }
}

// The lock is held from the check to the `push_back`, so a concurrent `Shutdown` either has the
// thread refused or finds it in `dedicated_threads_` to stop.
scoped_refptr<SingleThreadTaskRunner>
ThreadPoolCore::CreateSingleThreadTaskRunner() {
  AutoLock hold(lock_);
  if (shutdown_started_ || join_requested_) {
    // A runner whose posts fail, like that of a stopped thread.
    auto queue = MakeRefCounted<ThreadTaskQueue>(SequenceToken::Create());
    queue->CloseAndDeleteTasks();
    return MakeRefCounted<ThreadTaskRunner>(std::move(queue));
  }
  auto thread = std::make_unique<Thread>(
      name_ + "SingleThread" + std::to_string(dedicated_threads_.size()));
  thread->Start();
  // Stopped by whichever thread shuts the pool down.
  thread->DetachFromSequence();
  scoped_refptr<SingleThreadTaskRunner> runner = thread->task_runner();
  dedicated_threads_.push_back(std::move(thread));
  return runner;
}

// The lock is let go in between because `CreateSingleThreadTaskRunner` takes it. Two first callers
// may then each make a thread; the second check gives both the runner stored first. The apartment
// task is posted before the runner is handed out, so it comes ahead of the callers' own.
scoped_refptr<SingleThreadTaskRunner> ThreadPoolCore::CreateCOMSTATaskRunner(
    bool shared) {
  if (shared) {
    AutoLock hold(lock_);
    if (shared_com_sta_runner_) {
      return shared_com_sta_runner_;
    }
  }
  scoped_refptr<SingleThreadTaskRunner> runner = CreateSingleThreadTaskRunner();
  // The thread stays in the apartment for the rest of its life.
  runner->PostTask(
      FROM_HERE, BindOnce([] {
        win::EnterComApartment(win::ComApartmentType::kSingleThreaded);
      }));
  if (!shared) {
    return runner;
  }
  AutoLock hold(lock_);
  if (!shared_com_sta_runner_) {
    shared_com_sta_runner_ = std::move(runner);
  }
  return shared_com_sta_runner_;
}

PooledParallelTaskRunner::PooledParallelTaskRunner(
    scoped_refptr<ThreadPoolCore> core,
    const TaskTraits& traits)
    : core_(std::move(core)), traits_(traits) {}

PooledParallelTaskRunner::~PooledParallelTaskRunner() = default;

// A fresh sequence per post is what lets these tasks run side by side: three posts make three
// sequences, for up to three workers.
bool PooledParallelTaskRunner::PostDelayedTask(const Location& from_here,
                                               OnceClosure task,
                                               TimeDelta delay) {
  return core_->Post(MakeRefCounted<ThreadPoolCore::Sequence>(traits_), nullptr,
                     MakePendingTask(from_here, std::move(task), delay), delay);
}

PooledSequencedTaskRunner::PooledSequencedTaskRunner(
    scoped_refptr<ThreadPoolCore> core,
    const TaskTraits& traits)
    : core_(std::move(core)),
      sequence_(MakeRefCounted<ThreadPoolCore::Sequence>(traits)) {}

PooledSequencedTaskRunner::~PooledSequencedTaskRunner() = default;

// Passing `this` makes the runner the default inside its own tasks, and keeps it alive until they
// have run or are dropped.
bool PooledSequencedTaskRunner::PostDelayedTask(const Location& from_here,
                                                OnceClosure task,
                                                TimeDelta delay) {
  return core_->Post(sequence_, this,
                     MakePendingTask(from_here, std::move(task), delay), delay);
}

// Compares tokens, not threads, as the sequence may move between workers from one task to the
// next.
bool PooledSequencedTaskRunner::RunsTasksInCurrentSequence() const {
  return SequenceToken::GetForCurrentThread() == sequence_->token;
}

}  // namespace base::internal
