/*
 * Runs posted tasks on a libuv loop by giving each one its own timer. A post from the loop's
 * thread starts the timer at once; a post from another thread goes into `incoming_` and wakes
 * `OnAsync`, which starts the timer there. `OnTimeout` then takes the task out of `pending_`, runs
 * it and frees the timer. `shut_down_` gates both posting paths, and `Shutdown` must come before
 * the last reference goes, or the destructor stops the process.
 */
#include "src/app/libuv_task_runner.h"

#include <limits>
#include <utility>

#include "platform/base/check.h"

namespace vireo {
namespace {

// uv_close() finishes on a later pass of the loop, so the memory may be freed only in its
// callback. `Handle` must be the type the handle was allocated as, for the delete to match.
template <typename Handle>
void CloseAndFree(Handle* handle) {
  uv_close(reinterpret_cast<uv_handle_t*>(handle), [](uv_handle_t* closed) {
    delete reinterpret_cast<Handle*>(closed);
  });
}

}  // namespace

LibuvTaskRunner::LibuvTaskRunner(uv_loop_t* loop)
    : loop_(loop),
      loop_thread_(base::PlatformThread::CurrentId()),
      async_(new uv_async_t) {
  CHECK_EQ(uv_async_init(loop_, async_, &LibuvTaskRunner::OnAsync), 0);
  async_->data = this;
  // Without this an idle runner would keep uv_run() from ever returning.
  uv_unref(reinterpret_cast<uv_handle_t*>(async_));
}

LibuvTaskRunner::~LibuvTaskRunner() {
  // Handles hold raw pointers back to the runner.
  CHECK(!async_) << "LibuvTaskRunner destroyed without Shutdown()";
}

// static
uint64_t LibuvTaskRunner::DelayToMilliseconds(base::TimeDelta delay) {
  if (delay.is_max()) {
    return std::numeric_limits<uint64_t>::max();
  }
  if (delay.is_min() || delay.InMicroseconds() < 0) {
    return 0;
  }
  // Part milliseconds are dropped: 1999 microseconds give 1, and 999 give 0.
  return static_cast<uint64_t>(delay.InMicroseconds() / 1000);
}

bool LibuvTaskRunner::PostDelayedTask(const base::Location& /*from_here*/,
                                      base::OnceClosure task,
                                      base::TimeDelta delay) {
  if (RunsTasksInCurrentSequence()) {
    {
      base::AutoLock guard(lock_);
      if (shut_down_) {
        return false;
      }
    }
    // The lock is free again, yet `Shutdown` cannot come in between: it runs on this same thread.
    StartTimer(std::move(task), delay);
    return true;
  }
  {
    base::AutoLock guard(lock_);
    if (shut_down_) {
      return false;
    }
    incoming_.push_back({std::move(task), delay});
    // Sent under the lock, so that `Shutdown` cannot close the handle
    // between the check above and the send.
    uv_async_send(async_);
  }
  return true;
}

bool LibuvTaskRunner::PostNonNestableDelayedTask(
    const base::Location& from_here,
    base::OnceClosure task,
    base::TimeDelta delay) {
  return PostDelayedTask(from_here, std::move(task), delay);
}

bool LibuvTaskRunner::RunsTasksInCurrentSequence() const {
  return base::PlatformThread::CurrentId() == loop_thread_;
}

void LibuvTaskRunner::Shutdown() {
  CHECK(RunsTasksInCurrentSequence());
  std::vector<IncomingTask> incoming;
  {
    base::AutoLock guard(lock_);
    if (shut_down_) {
      return;
    }
    shut_down_ = true;
    incoming.swap(incoming_);
  }
  CloseAndFree(async_);
  async_ = nullptr;
  std::map<uv_timer_t*, base::OnceClosure> pending;
  pending.swap(pending_);
  for (auto& [timer, task] : pending) {
    uv_timer_stop(timer);
    CloseAndFree(timer);
  }
  // `incoming` and `pending` destroy their tasks, unrun, here.
}

void LibuvTaskRunner::StartTimer(base::OnceClosure task,
                                 base::TimeDelta delay) {
  auto* timer = new uv_timer_t;
  CHECK_EQ(uv_timer_init(loop_, timer), 0);
  timer->data = this;
  pending_.emplace(timer, std::move(task));
  uv_timer_start(timer, &LibuvTaskRunner::OnTimeout, DelayToMilliseconds(delay),
                 0);
}

// static
void LibuvTaskRunner::OnAsync(uv_async_t* async) {
  auto* runner = static_cast<LibuvTaskRunner*>(async->data);
  std::vector<IncomingTask> incoming;
  {
    base::AutoLock guard(runner->lock_);
    incoming.swap(runner->incoming_);
  }
  // libuv may merge several sends into one callback, so the whole queue is drained. Each delay
  // counts from here, not from the post.
  for (IncomingTask& entry : incoming) {
    runner->StartTimer(std::move(entry.task), entry.delay);
  }
}

// static
void LibuvTaskRunner::OnTimeout(uv_timer_t* timer) {
  auto* runner = static_cast<LibuvTaskRunner*>(timer->data);
  auto it = runner->pending_.find(timer);
  if (it == runner->pending_.end()) {
    return;
  }
  base::OnceClosure task = std::move(it->second);
  // The entry goes before the task runs: a task that calls `Shutdown` would otherwise have this
  // timer closed there and again below.
  runner->pending_.erase(it);
  // Keep the runner alive while its task runs: the task may drop the last
  // outside reference.
  scoped_refptr<LibuvTaskRunner> keep_alive(runner);
  std::move(task).Run();
  CloseAndFree(timer);
}

}  // namespace vireo
