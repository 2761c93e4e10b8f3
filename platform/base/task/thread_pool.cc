/*
 * Static entry points that turn a closure plus traits into a job in the pool's shared core. The
 * one-off posts make a temporary runner for the traits and post through it; the overloads without
 * traits first fill in a default `TaskTraits`. The Create functions hand out runners the caller
 * can keep. Parallel and sequenced runners hold a reference to the core rather than to the
 * instance, so they can outlive it and then see their posts refused.
 */
#include "platform/base/task/thread_pool.h"

#include <utility>

#include "platform/base/check.h"
#include "platform/base/task/thread_pool_core_internal.h"
#include "platform/base/task/thread_pool_instance.h"

namespace base {

// static
const scoped_refptr<internal::ThreadPoolCore>& ThreadPool::Core() {
  ThreadPoolInstance* instance = ThreadPoolInstance::Get();
  CHECK(instance) << "no thread pool: make one with ThreadPoolInstance";
  // A reference to the instance's own member: copy it before the instance can go away.
  return instance->core_;
}

// static
bool ThreadPool::PostTask(const Location& from_here, OnceClosure task) {
  return PostDelayedTask(from_here, TaskTraits(), std::move(task), TimeDelta());
}

// static
bool ThreadPool::PostTask(const Location& from_here,
                          const TaskTraits& traits,
                          OnceClosure task) {
  return PostDelayedTask(from_here, traits, std::move(task), TimeDelta());
}

// static
bool ThreadPool::PostDelayedTask(const Location& from_here,
                                 OnceClosure task,
                                 TimeDelta delay) {
  return PostDelayedTask(from_here, TaskTraits(), std::move(task), delay);
}

// static
bool ThreadPool::PostDelayedTask(const Location& from_here,
                                 const TaskTraits& traits,
                                 OnceClosure task,
                                 TimeDelta delay) {
  // The runner is a temporary: the queued job holds its own sequence and does not need it. Two
  // posts made this way land in separate sequences, so they have no order between them.
  return CreateTaskRunner(traits)->PostDelayedTask(from_here, std::move(task),
                                                   delay);
}

// static
bool ThreadPool::PostTaskAndReply(const Location& from_here,
                                  OnceClosure task,
                                  OnceClosure reply) {
  return PostTaskAndReply(from_here, TaskTraits(), std::move(task),
                          std::move(reply));
}

// static
bool ThreadPool::PostTaskAndReply(const Location& from_here,
                                  const TaskTraits& traits,
                                  OnceClosure task,
                                  OnceClosure reply) {
  return CreateTaskRunner(traits)->PostTaskAndReply(from_here, std::move(task),
                                                    std::move(reply));
}

// static
scoped_refptr<TaskRunner> ThreadPool::CreateTaskRunner(
    const TaskTraits& traits) {
  return MakeRefCounted<internal::PooledParallelTaskRunner>(Core(), traits);
}

// static
scoped_refptr<SequencedTaskRunner> ThreadPool::CreateSequencedTaskRunner(
    const TaskTraits& traits) {
  return MakeRefCounted<internal::PooledSequencedTaskRunner>(Core(), traits);
}

// static
scoped_refptr<SingleThreadTaskRunner> ThreadPool::CreateSingleThreadTaskRunner(
    const TaskTraits&) {
  // Traits are ignored here: the tasks get a whole thread, not a place in the priority queues.
  return Core()->CreateSingleThreadTaskRunner();
}

// static
scoped_refptr<SingleThreadTaskRunner> ThreadPool::CreateCOMSTATaskRunner(
    const TaskTraits&,
    SingleThreadTaskRunnerThreadMode thread_mode) {
  return Core()->CreateCOMSTATaskRunner(
      thread_mode == SingleThreadTaskRunnerThreadMode::SHARED);
}

}  // namespace base
