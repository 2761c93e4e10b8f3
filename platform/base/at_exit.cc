#include "platform/base/at_exit.h"

#include <utility>

#include "platform/base/check.h"
#include "platform/base/functional/bind.h"

namespace base {

namespace {

// The innermost manager. Set and cleared by main() or a test fixture.
AtExitManager* g_top_manager = nullptr;

}  // namespace

AtExitManager::AtExitManager() : next_manager_(g_top_manager) {
  CHECK(!g_top_manager) << "an AtExitManager exists already";
  g_top_manager = this;
}

AtExitManager::AtExitManager(bool shadow) : next_manager_(g_top_manager) {
  CHECK(shadow || !g_top_manager) << "an AtExitManager exists already";
  g_top_manager = this;
}

AtExitManager::~AtExitManager() {
  CHECK_EQ(g_top_manager, this) << "AtExitManagers destroyed out of order";
  ProcessCallbacksNow();
  g_top_manager = next_manager_;
}

// static
void AtExitManager::RegisterCallback(AtExitCallbackType func, void* param) {
  CHECK(func);
  RegisterTask(BindOnce(func, param));
}

// static
void AtExitManager::RegisterTask(OnceClosure task) {
  CHECK(g_top_manager) << "no AtExitManager to register with";
  AutoLock hold(g_top_manager->lock_);
  g_top_manager->stack_.push_back(std::move(task));
}

// static
void AtExitManager::ProcessCallbacksNow() {
  CHECK(g_top_manager) << "no AtExitManager to process";
  AtExitManager* manager = g_top_manager;
  {
    AutoLock hold(manager->lock_);
    CHECK(!manager->processing_) << "at-exit callbacks processed re-entrantly";
    manager->processing_ = true;
  }
  // One at a time and unlocked, so that a callback can register another;
  // that one runs next.
  while (true) {
    OnceClosure task;
    {
      AutoLock hold(manager->lock_);
      if (manager->stack_.empty()) {
        manager->processing_ = false;
        return;
      }
      task = std::move(manager->stack_.back());
      manager->stack_.pop_back();
    }
    std::move(task).Run();
  }
}

}  // namespace base
