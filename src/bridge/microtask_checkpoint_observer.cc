#include "src/bridge/microtask_checkpoint_observer.h"

#include <node.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>

#include "platform/base/check.h"

namespace vireo {

MicrotaskCheckpointObserver::MicrotaskCheckpointObserver(v8::Isolate* isolate)
    : isolate_(isolate) {
  CHECK(isolate_);
}

MicrotaskCheckpointObserver::~MicrotaskCheckpointObserver() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
}

void MicrotaskCheckpointObserver::WillProcessTask(
    const base::PendingTask& /*pending_task*/,
    bool /*was_blocked_or_low_priority*/) {}

void MicrotaskCheckpointObserver::DidProcessTask(
    const base::PendingTask& /*pending_task*/) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Context> context = isolate_->GetCurrentContext();
  if (context.IsEmpty() || !node::GetCurrentEnvironment(context)) {
    // No Node environment to run tick callbacks for: V8's queue only.
    isolate_->PerformMicrotaskCheckpoint();
    return;
  }
  // Closing a callback scope runs Node's tick queue and then V8's
  // microtasks, as after any callback into script.
  node::CallbackScope callback_scope(isolate_, v8::Object::New(isolate_),
                                     {0, 0});
}

}  // namespace vireo
