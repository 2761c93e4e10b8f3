/*
 * Settles script promises from native code. Creating a promise stores its resolver and the current
 * context in persistent handles, so both outlive the handle scope they were made in. A settlement
 * opens a `PromiseResolutionScope`, which supplies the handle scope and the entered context, and
 * in the main process runs a microtask checkpoint on leaving. The static functions for other
 * threads look at the runner taken at creation: off its thread they post themselves there with the
 * promise moved in, and that second call settles it.
 */
#include "src/bridge/pending_promise.h"

#include <v8-exception.h>
#include <v8-primitive.h>

#include "platform/base/check.h"
#include "platform/gin/per_isolate_data.h"
#include "src/bridge/process_type_flags.h"

namespace vireo {

// The isolate's thread is where the promise settles.
PendingPromise::PendingPromise(v8::Isolate* isolate)
    : isolate_(isolate),
      owner_runner_(gin::PerIsolateData::From(isolate)->task_runner()) {
  CHECK(isolate_);
  v8::HandleScope scope(isolate_);
  v8::Local<v8::Context> context = isolate_->GetCurrentContext();
  CHECK(!context.IsEmpty());
  v8::Local<v8::Promise::Resolver> resolver;
  CHECK(v8::Promise::Resolver::New(context).ToLocal(&resolver));
  context_.Reset(isolate_, context);
  resolver_.Reset(isolate_, resolver);
}

// Moving leaves the source with a null isolate and empty handles; settling it afterwards stops at
// the check in `PromiseResolutionScope`.
PendingPromise::PendingPromise(PendingPromise&& other) noexcept
    : isolate_(std::exchange(other.isolate_, nullptr)),
      context_(std::move(other.context_)),
      resolver_(std::move(other.resolver_)),
      owner_runner_(std::move(other.owner_runner_)) {}

PendingPromise& PendingPromise::operator=(PendingPromise&& other) noexcept {
  // Without this test a self-move would reset the handles below before moving them, and lose the
  // promise.
  if (this == &other) {
    return *this;
  }
  resolver_.Reset();
  context_.Reset();
  isolate_ = std::exchange(other.isolate_, nullptr);
  context_ = std::move(other.context_);
  resolver_ = std::move(other.resolver_);
  owner_runner_ = std::move(other.owner_runner_);
  return *this;
}

PendingPromise::~PendingPromise() {
  resolver_.Reset();
  context_.Reset();
  isolate_ = nullptr;
}

v8::Local<v8::Promise> PendingPromise::PromiseObject() const {
  return ResolverHandle()->GetPromise();
}

v8::Local<v8::Promise::Resolver> PendingPromise::ResolverHandle() const {
  if (resolver_.IsEmpty()) {
    return {};
  }
  return resolver_.Get(isolate_);
}

v8::Local<v8::Context> PendingPromise::ContextHandle() const {
  if (context_.IsEmpty()) {
    return {};
  }
  return context_.Get(isolate_);
}

v8::Maybe<bool> PendingPromise::Resolve() {
  // The scope must come first: the local handles made on the next line live in its handle scope.
  // It closes after the result is computed, so reactions can run before the caller sees that
  // result.
  PromiseResolutionScope scope(*this);
  return ResolverHandle()->Resolve(scope.context(), v8::Undefined(isolate_));
}

v8::Maybe<bool> PendingPromise::Reject(v8::Local<v8::Value> value) {
  PromiseResolutionScope scope(*this);
  return ResolverHandle()->Reject(scope.context(), value);
}

v8::Maybe<bool> PendingPromise::RejectWithErrorText(std::string_view message) {
  PromiseResolutionScope scope(*this);
  return ResolverHandle()->Reject(
      scope.context(),
      v8::Exception::Error(gin::StringToV8(isolate_, message)));
}

scoped_refptr<base::SingleThreadTaskRunner>
PendingPromise::GetUiTaskRunnerIfOffThread() const {
  // With no runner stored, the static functions settle on the current thread.
  if (!owner_runner_ || owner_runner_->BelongsToCurrentThread()) {
    return nullptr;
  }
  return owner_runner_;
}

// static
void PendingPromise::ResolveEmptyFromAnyThread(PendingPromise promise) {
  if (scoped_refptr<base::SingleThreadTaskRunner> runner =
          promise.GetUiTaskRunnerIfOffThread()) {
    // Posts through the local `runner`, because moving the promise into the task also takes its
    // own reference to the runner.
    runner->PostTask(FROM_HERE,
                     base::BindOnce(&PendingPromise::ResolveEmptyFromAnyThread,
                                    std::move(promise)));
    return;
  }
  (void)promise.Resolve();
}

// static
void PendingPromise::RejectWithErrorTextFromAnyThread(PendingPromise promise,
                                                      std::string message) {
  if (scoped_refptr<base::SingleThreadTaskRunner> runner =
          promise.GetUiTaskRunnerIfOffThread()) {
    runner->PostTask(
        FROM_HERE,
        base::BindOnce(&PendingPromise::RejectWithErrorTextFromAnyThread,
                       std::move(promise), std::move(message)));
    return;
  }
  (void)promise.RejectWithErrorText(message);
}

PromiseResolutionScope::PromiseResolutionScope(const PendingPromise& promise)
    : isolate_(promise.isolate()),
      handle_scope_(isolate_),
      context_(promise.ContextHandle()) {
  CHECK(!context_.IsEmpty()) << "settling a moved-from promise";
  microtasks_scope_.emplace(isolate_, context_->GetMicrotaskQueue(),
                            v8::MicrotasksScope::kRunMicrotasks);
  context_->Enter();
}

PromiseResolutionScope::~PromiseResolutionScope() {
  // The checkpoint does nothing while a microtasks scope is open: close ours
  // first.
  microtasks_scope_.reset();
  // Runs while the context is still entered. If a caller holds an outer microtasks scope, the
  // checkpoint does nothing and the reactions wait.
  if (InMainProcess()) {
    context_->GetMicrotaskQueue()->PerformCheckpoint(isolate_);
  }
  context_->Exit();
}

v8::Local<v8::Promise> MakeSettledPromise(v8::Isolate* isolate) {
  v8::EscapableHandleScope scope(isolate);
  PendingPromise promise(isolate);
  (void)promise.Resolve();
  // The escaped handle keeps the promise alive once `promise` drops its persistent handles on
  // return.
  return scope.Escape(promise.PromiseObject());
}

}  // namespace vireo
