#ifndef PLATFORM_BASE_TASK_THREAD_POOL_CORE_INTERNAL_H_
#define PLATFORM_BASE_TASK_THREAD_POOL_CORE_INTERNAL_H_

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/memory/ref_counted.h"
#include "platform/base/pending_task.h"
#include "platform/base/synchronization/condition_variable.h"
#include "platform/base/synchronization/lock.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/base/task/task_runner.h"
#include "platform/base/task/task_traits.h"
#include "platform/base/threading/sequence_token_internal.h"

namespace base {

class Thread;

namespace internal {

// The shared state of a thread pool: queues, workers' bookkeeping and the
// shutdown state, all under one lock. Runners hold a reference, so posting
// after the pool is gone finds it closed rather than freed.
class ThreadPoolCore : public RefCountedThreadSafe<ThreadPoolCore> {
 public:
  // Tasks that run one at a time. A parallel task gets a sequence of its
  // own. Fields other than the constants are guarded by the core's lock.
  struct Sequence : public RefCountedThreadSafe<Sequence> {
    explicit Sequence(const TaskTraits& traits);

    struct Job {
      PendingTask task;
      // The sequenced runner to install as default while it runs, if any.
      scoped_refptr<SequencedTaskRunner> runner;
    };

    const TaskTraits traits;
    const SequenceToken token;
    std::deque<Job> jobs;
    // In a ready queue or running.
    bool scheduled = false;

   private:
    friend class RefCountedThreadSafe<Sequence>;
    ~Sequence();
  };

  explicit ThreadPoolCore(std::string name);
  ThreadPoolCore(const ThreadPoolCore&) = delete;
  ThreadPoolCore& operator=(const ThreadPoolCore&) = delete;

  // False (and the task destroyed, unlocked) once shutdown started.
  bool Post(scoped_refptr<Sequence> sequence,
            scoped_refptr<SequencedTaskRunner> runner,
            PendingTask task,
            TimeDelta delay);
  scoped_refptr<SingleThreadTaskRunner> CreateSingleThreadTaskRunner();
  // A thread that joins a single-threaded COM apartment first; `shared`
  // gives the pool's one such runner.
  scoped_refptr<SingleThreadTaskRunner> CreateCOMSTATaskRunner(bool shared);

  void SetWorkerCount(size_t count);
  void WorkerMain();
  void Shutdown();
  void Flush();
  // Makes workers exit after their running task; posts fail from now on.
  void RequestJoin();
  // After the workers exited: destroys every task left.
  void DeleteRemainingTasks();

 private:
  friend class RefCountedThreadSafe<ThreadPoolCore>;
  ~ThreadPoolCore();

  using DelayedKey = std::pair<TimeTicks, int64_t>;
  struct DelayedJob {
    scoped_refptr<Sequence> sequence;
    Sequence::Job job;
  };

  // Need `lock_`.
  void EnqueueLocked(const scoped_refptr<Sequence>& sequence,
                     Sequence::Job job);
  void MoveDueDelayedJobsLocked(TimeTicks now);
  scoped_refptr<Sequence> TakeReadySequenceLocked();
  bool HasReadyWorkLocked() const;
  // Drops the queued work that shutdown does not wait for.
  void TakeDroppedOnShutdownLocked(std::vector<Sequence::Job>* dropped);

  static void RunJob(const Sequence& sequence, Sequence::Job job);

  const std::string name_;
  Lock lock_;
  ConditionVariable work_cv_{&lock_};
  ConditionVariable idle_cv_{&lock_};
  // Guarded by `lock_`:
  std::deque<scoped_refptr<Sequence>> ready_[3];  // By `TaskPriority`.
  std::map<DelayedKey, DelayedJob> delayed_;
  int64_t next_sequence_num_ = 0;
  size_t num_workers_ = 0;
  int num_running_ = 0;
  // Running tasks shutdown must wait for.
  int num_running_blocking_ = 0;
  bool shutdown_started_ = false;
  bool join_requested_ = false;
  std::vector<std::unique_ptr<Thread>> dedicated_threads_;
  scoped_refptr<SingleThreadTaskRunner> shared_com_sta_runner_;
};

class PooledParallelTaskRunner : public TaskRunner {
 public:
  PooledParallelTaskRunner(scoped_refptr<ThreadPoolCore> core,
                           const TaskTraits& traits);

  bool PostDelayedTask(const Location& from_here,
                       OnceClosure task,
                       TimeDelta delay) override;

 private:
  ~PooledParallelTaskRunner() override;

  const scoped_refptr<ThreadPoolCore> core_;
  const TaskTraits traits_;
};

class PooledSequencedTaskRunner : public SequencedTaskRunner {
 public:
  PooledSequencedTaskRunner(scoped_refptr<ThreadPoolCore> core,
                            const TaskTraits& traits);

  bool PostDelayedTask(const Location& from_here,
                       OnceClosure task,
                       TimeDelta delay) override;
  bool RunsTasksInCurrentSequence() const override;

 private:
  ~PooledSequencedTaskRunner() override;

  const scoped_refptr<ThreadPoolCore> core_;
  const scoped_refptr<ThreadPoolCore::Sequence> sequence_;
};

}  // namespace internal
}  // namespace base

#endif  // PLATFORM_BASE_TASK_THREAD_POOL_CORE_INTERNAL_H_
