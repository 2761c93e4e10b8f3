/*
 * Keeps a per-thread pointer to the default sequenced runner, which scoped handles set and
 * restore, and gives the non-nestable posts their base form. Handles form a stack through
 * `previous_`: with A installed and then B, destroying B brings A back. `GetCurrentDefault`
 * returns a counted reference, so the runner can outlive its handle.
 */
#include "platform/base/task/sequenced_task_runner.h"

#include <utility>

#include "platform/base/check.h"

namespace base {

namespace {

// Not owned: the installing handle holds a reference.
thread_local SequencedTaskRunner* g_current_default = nullptr;

}  // namespace

SequencedTaskRunner::CurrentDefaultHandle::CurrentDefaultHandle(
    scoped_refptr<SequencedTaskRunner> runner)
    : runner_(std::move(runner)), previous_(g_current_default) {
  CHECK(runner_);
  g_current_default = runner_.get();
}

SequencedTaskRunner::CurrentDefaultHandle::~CurrentDefaultHandle() {
  // Out of order, restoring `previous_` could bring back a runner whose handle is already gone.
  CHECK_EQ(g_current_default, runner_.get())
      << "default-runner handles destroyed out of order";
  g_current_default = previous_;
}

SequencedTaskRunner::SequencedTaskRunner() = default;
SequencedTaskRunner::~SequencedTaskRunner() = default;

bool SequencedTaskRunner::PostNonNestableTask(const Location& from_here,
                                              OnceClosure task) {
  return PostNonNestableDelayedTask(from_here, std::move(task), TimeDelta());
}

bool SequencedTaskRunner::PostNonNestableDelayedTask(const Location& from_here,
                                                     OnceClosure task,
                                                     TimeDelta delay) {
  // The base adds no nesting rule: without an override, the task is posted like any other delayed
  // one.
  return PostDelayedTask(from_here, std::move(task), delay);
}

// static
scoped_refptr<SequencedTaskRunner> SequencedTaskRunner::GetCurrentDefault() {
  CHECK(g_current_default) << "no default sequenced task runner on this thread";
  return g_current_default;
}

// static
bool SequencedTaskRunner::HasCurrentDefault() {
  return g_current_default != nullptr;
}

}  // namespace base
