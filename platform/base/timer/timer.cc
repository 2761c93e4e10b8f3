/*
 * Keeps one delayed tick pending; a tick posts its successor before it runs the task, and Stop
 * breaks the chain by invalidating the weak pointer that the posted tick is bound to.
 */
#include "platform/base/timer/timer.h"

#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/task/single_thread_task_runner.h"

namespace base {

RepeatingTimer::~RepeatingTimer() {
  Stop();
}

void RepeatingTimer::Start(const Location& from_here,
                           TimeDelta delay,
                           RepeatingClosure task) {
  // Drops the pending tick first; otherwise a restart would leave two chains running.
  Stop();
  location_ = from_here;
  delay_ = delay;
  task_ = std::move(task);
  running_ = true;
  PostTick();
}

void RepeatingTimer::Stop() {
  running_ = false;
  weak_factory_.InvalidateWeakPtrs();
}

void RepeatingTimer::PostTick() {
  SingleThreadTaskRunner::GetCurrentDefault()->PostDelayedTask(
      location_, BindOnce(&RepeatingTimer::Tick, weak_factory_.GetWeakPtr()),
      delay_);
}

void RepeatingTimer::Tick() {
  if (!running_) {
    return;
  }
  // The next tick first: the task may stop or restart the timer.
  PostTick();
  // Runs a local copy, because the task may call Start or destroy the timer, and either would
  // replace or free task_ during the run.
  RepeatingClosure task = task_;
  task.Run();
}

}  // namespace base
