/*
 * Runs a task loop on a new thread and coordinates its start and stop with the owner.
 * `StartWithWaiter` builds the queue and runner before the thread exists, so posting works at
 * once. `ThreadMain` then adopts the queue's token, publishes its id and quit closure, and signals
 * `started_`. `Stop` waits for that signal before it quits the loop and joins.
 */
#include "platform/base/threading/thread.h"

#include <utility>

#include "platform/base/check.h"
#include "platform/base/functional/bind.h"
#include "platform/base/run_loop.h"
#include "platform/base/task/single_thread_task_executor.h"
#include "platform/base/task/thread_task_queue_internal.h"
#include "platform/base/threading/sequence_token_internal.h"

namespace base {

Thread::Thread(const std::string& name) : name_(name) {}

Thread::~Thread() {
  Stop();
}

bool Thread::Start() {
  return StartWithWaiter(nullptr);
}

bool Thread::StartWithWaiter(ThreadWaiter* waiter) {
  DCHECK_CALLED_ON_VALID_THREAD(owner_checker_);
  if (running_) {
    return false;
  }
  // After an earlier run the event is still signaled; without the reset, waiters would read `id_`
  // and `quit_closure_` before the new thread sets them.
  started_.Reset();
  id_ = kInvalidThreadId;
  queue_ = MakeRefCounted<internal::ThreadTaskQueue>(
      internal::SequenceToken::Create());
  if (waiter) {
    queue_->SetWaiter(waiter);
  }
  task_runner_ = MakeRefCounted<internal::ThreadTaskRunner>(queue_);
  running_ = true;
  thread_ = std::thread(&Thread::ThreadMain, this);
  return true;
}

bool Thread::StartAndWaitForTesting() {
  if (!Start()) {
    return false;
  }
  return WaitUntilThreadStarted();
}

void Thread::Stop() {
  DCHECK_CALLED_ON_VALID_THREAD(owner_checker_);
  if (!running_) {
    return;
  }
  // Joining from the thread itself would never finish.
  CHECK(!task_runner_->BelongsToCurrentThread())
      << "a thread cannot stop itself";
  // `quit_closure_` is set by the new thread, so a `Stop` right after `Start` must wait for it.
  started_.Wait();
  quit_closure_.Run();
  thread_.join();
  quit_closure_.Reset();
  running_ = false;
}

bool Thread::IsRunning() const {
  DCHECK_CALLED_ON_VALID_THREAD(owner_checker_);
  return running_;
}

bool Thread::WaitUntilThreadStarted() const {
  if (!running_) {
    return false;
  }
  started_.Wait();
  return true;
}

void Thread::FlushForTesting() {
  DCHECK_CALLED_ON_VALID_THREAD(owner_checker_);
  if (!running_) {
    return;
  }
  WaitableEvent done;
  // `Unretained` holds because this frame waits for the signal; if the post is refused, nothing
  // would signal, so it returns instead.
  if (!task_runner_->PostTask(
          FROM_HERE, BindOnce(&WaitableEvent::Signal, Unretained(&done)))) {
    return;
  }
  done.Wait();
}

void Thread::DetachFromSequence() {
  DETACH_FROM_THREAD(owner_checker_);
}

scoped_refptr<SingleThreadTaskRunner> Thread::task_runner() const {
  return task_runner_;
}

PlatformThreadId Thread::GetThreadId() const {
  if (!WaitUntilThreadStarted()) {
    return kInvalidThreadId;
  }
  return id_;
}

void Thread::ThreadMain() {
  PlatformThread::SetName(name_);
  internal::ScopedSetSequenceTokenForCurrentThread sequence_scope(
      queue_->token());
  SingleThreadTaskExecutor executor(queue_, task_runner_);
  RunLoop run_loop;
  id_ = PlatformThread::CurrentId();
  quit_closure_ = run_loop.QuitClosure();
  // Must follow both writes above, since other threads read them once this is signaled.
  started_.Signal();
  run_loop.Run();
}

}  // namespace base
