#ifndef SRC_BRIDGE_MICROTASK_CHECKPOINT_OBSERVER_H_
#define SRC_BRIDGE_MICROTASK_CHECKPOINT_OBSERVER_H_

#include "platform/base/task/task_observer.h"
#include "platform/base/threading/thread_checker.h"

namespace v8 {
class Isolate;
}  // namespace v8

namespace vireo {

// After every task of its thread, opens and closes a Node callback scope on
// the isolate, so that next-tick callbacks and promise reactions queued by
// the task run before the next task. Owned by the `IsolateHost`; lives on
// the isolate's thread.
class MicrotaskCheckpointObserver : public base::TaskObserver {
 public:
  // `isolate` is not owned and must outlive this observer.
  explicit MicrotaskCheckpointObserver(v8::Isolate* isolate);
  MicrotaskCheckpointObserver(const MicrotaskCheckpointObserver&) = delete;
  MicrotaskCheckpointObserver& operator=(const MicrotaskCheckpointObserver&) =
      delete;
  ~MicrotaskCheckpointObserver() override;

  // base::TaskObserver:
  void WillProcessTask(const base::PendingTask& pending_task,
                       bool was_blocked_or_low_priority) override;
  void DidProcessTask(const base::PendingTask& pending_task) override;

 private:
  THREAD_CHECKER(thread_checker_);
  v8::Isolate* const isolate_;
};

}  // namespace vireo

#endif  // SRC_BRIDGE_MICROTASK_CHECKPOINT_OBSERVER_H_
