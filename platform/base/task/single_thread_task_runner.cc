/*
 * Keeps a second per-thread default, for single-thread runners, beside the sequenced one. A handle
 * sets both: its `sequenced_handle_` member installs the same runner as the sequenced default, so
 * code asking for either gets it.
 */
#include "platform/base/task/single_thread_task_runner.h"

#include <utility>

#include "platform/base/check.h"

namespace base {

namespace {

// Not owned: the installing handle holds a reference.
thread_local SingleThreadTaskRunner* g_current_default = nullptr;

}  // namespace

// A null runner stops at the CHECK inside `sequenced_handle_`, before the pointer below changes.
SingleThreadTaskRunner::CurrentDefaultHandle::CurrentDefaultHandle(
    scoped_refptr<SingleThreadTaskRunner> runner)
    : runner_(std::move(runner)),
      previous_(g_current_default),
      sequenced_handle_(runner_) {
  g_current_default = runner_.get();
}

SingleThreadTaskRunner::CurrentDefaultHandle::~CurrentDefaultHandle() {
  CHECK_EQ(g_current_default, runner_.get())
      << "default-runner handles destroyed out of order";
  // The sequenced default comes back just after this body, when `sequenced_handle_` is destroyed.
  g_current_default = previous_;
}

SingleThreadTaskRunner::SingleThreadTaskRunner() = default;
SingleThreadTaskRunner::~SingleThreadTaskRunner() = default;

// static
scoped_refptr<SingleThreadTaskRunner>
SingleThreadTaskRunner::GetCurrentDefault() {
  CHECK(g_current_default) << "no default task runner on this thread";
  return g_current_default;
}

// static
bool SingleThreadTaskRunner::HasCurrentDefault() {
  return g_current_default != nullptr;
}

}  // namespace base
