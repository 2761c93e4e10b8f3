#include "src/bridge/script_call_batch.h"

namespace vireo {
namespace {

thread_local ScriptCallBatch* g_current_batch = nullptr;

}  // namespace

ScriptCallBatch::ScriptCallBatch(v8::Isolate* isolate)
    : isolate_(isolate), outer_(Current(isolate)) {
  if (outer_) {
    return;
  }
  locker_.emplace(isolate_);
  handle_scope_.emplace(isolate_);
  g_current_batch = this;
}

ScriptCallBatch::~ScriptCallBatch() {
  if (outer_) {
    return;
  }
  g_current_batch = nullptr;
  // In the reverse order of entry: the context, the microtask scope (its
  // checkpoint, where the policy has one), the handles, the lock.
  if (!context_.IsEmpty()) {
    context_.Get(isolate_)->Exit();
  }
  microtasks_.reset();
  last_function_.Reset();
  context_.Reset();
  handle_scope_.reset();
  locker_.reset();
}

// static
ScriptCallBatch* ScriptCallBatch::Current(v8::Isolate* isolate) {
  ScriptCallBatch* batch = g_current_batch;
  return batch && batch->isolate_ == isolate ? batch : nullptr;
}

bool ScriptCallBatch::EnterCreationContext(v8::Local<v8::Function> function,
                                           v8::Local<v8::Context>* context) {
  if (!last_function_.IsEmpty() && last_function_ == function) {
    *context = context_.Get(isolate_);
    return true;
  }
  v8::Local<v8::Context> creation = function->GetCreationContextChecked();
  if (!context_.IsEmpty()) {
    if (context_ != creation) {
      return false;
    }
  } else {
    // Entered by hand: the batch outlives the handles of the call that
    // enters it, and leaves it from its own scope.
    context_.Reset(isolate_, creation);
    microtasks_.emplace(isolate_, creation->GetMicrotaskQueue(),
                        v8::MicrotasksScope::kRunMicrotasks);
    creation->Enter();
  }
  last_function_.Reset(isolate_, function);
  *context = creation;
  return true;
}

}  // namespace vireo
