#ifndef SRC_APP_LIBUV_TASK_RUNNER_H_
#define SRC_APP_LIBUV_TASK_RUNNER_H_

#include <uv.h>

#include <map>
#include <vector>

#include "platform/base/synchronization/lock.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/base/threading/platform_thread.h"

namespace vireo {

// The main thread's task runner in script-runtime mode, where Node.js runs
// its own loop: each task becomes a one-shot libuv timer, so tasks run in
// libuv's timer order between the loop's other callbacks.
//
// Created and shut down on the loop's thread. Posting is thread-safe: a task
// posted from another thread (a thread-pool reply) is queued under a lock
// and handed to the loop through an async handle, since libuv handles may
// only be touched on the loop's thread. The async handle does not keep the
// loop alive; the timers do.
class LibuvTaskRunner : public base::SingleThreadTaskRunner {
 public:
  explicit LibuvTaskRunner(uv_loop_t* loop);

  // base::SingleThreadTaskRunner:
  bool PostDelayedTask(const base::Location& from_here,
                       base::OnceClosure task,
                       base::TimeDelta delay) override;
  bool PostNonNestableDelayedTask(const base::Location& from_here,
                                  base::OnceClosure task,
                                  base::TimeDelta delay) override;
  bool RunsTasksInCurrentSequence() const override;

  // Destroys every pending task without running it and closes the runner's
  // handles; later posts are refused. On the loop's thread, before the loop
  // is closed; the loop must run once more to free the handles.
  void Shutdown();

  // The timer time-out, in milliseconds, of a task posted with `delay`.
  static uint64_t DelayToMilliseconds(base::TimeDelta delay);

 private:
  struct IncomingTask {
    base::OnceClosure task;
    base::TimeDelta delay;
  };

  ~LibuvTaskRunner() override;

  // On the loop's thread.
  void StartTimer(base::OnceClosure task, base::TimeDelta delay);
  static void OnAsync(uv_async_t* async);
  static void OnTimeout(uv_timer_t* timer);

  uv_loop_t* const loop_;  // Not owned; outlives the runner's handles.
  const base::PlatformThreadId loop_thread_;

  base::Lock lock_;
  std::vector<IncomingTask> incoming_;  // Guarded by `lock_`.
  bool shut_down_ = false;              // Guarded by `lock_`.

  // Loop thread only. The handles' memory lives until their close callback.
  uv_async_t* async_ = nullptr;
  std::map<uv_timer_t*, base::OnceClosure> pending_;
};

}  // namespace vireo

#endif  // SRC_APP_LIBUV_TASK_RUNNER_H_
