#ifndef SRC_BRIDGE_PENDING_PROMISE_H_
#define SRC_BRIDGE_PENDING_PROMISE_H_

#include <v8-context.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-maybe.h>
#include <v8-microtask-queue.h>
#include <v8-persistent-handle.h>
#include <v8-promise.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/gin/converter.h"

namespace vireo {

// A script promise that native code settles later, possibly after work on
// other threads. Made and settled on the isolate's thread; it may be moved
// to another thread and back. Settling from any other thread first posts the
// promise to the thread that made it. Settling twice is harmless; dropping
// an unsettled promise leaves it pending for ever.
class PendingPromise {
 public:
  // A new promise in the isolate's current context.
  explicit PendingPromise(v8::Isolate* isolate);
  PendingPromise(PendingPromise&& other) noexcept;
  PendingPromise& operator=(PendingPromise&& other) noexcept;
  ~PendingPromise();

  v8::Isolate* isolate() const { return isolate_; }

  // What an API method returns to script.
  v8::Local<v8::Promise> PromiseObject() const;
  // Empty when moved from.
  v8::Local<v8::Promise::Resolver> ResolverHandle() const;
  v8::Local<v8::Context> ContextHandle() const;

  // Settle on the isolate's thread, in the promise's context; the reactions
  // run before these return in the browser process.
  v8::Maybe<bool> Resolve();
  v8::Maybe<bool> Reject(v8::Local<v8::Value> value);
  v8::Maybe<bool> RejectWithErrorText(std::string_view message);
  // Resolves with `value` converted.
  template <typename T>
  v8::Maybe<bool> ResolveWith(const T& value);

  // The runner of the thread that made the promise when called on another
  // thread; null on that thread.
  scoped_refptr<base::SingleThreadTaskRunner> GetUiTaskRunnerIfOffThread()
      const;

  // From any thread; the promise is consumed either way.
  static void ResolveEmptyFromAnyThread(PendingPromise promise);
  static void RejectWithErrorTextFromAnyThread(PendingPromise promise,
                                               std::string message);
  template <typename T>
  static void ResolveFromAnyThread(PendingPromise promise, T value);

 private:
  v8::Isolate* isolate_;
  v8::Global<v8::Context> context_;
  v8::Global<v8::Promise::Resolver> resolver_;
  // Of the thread that made the promise; null when it had none.
  scoped_refptr<base::SingleThreadTaskRunner> owner_runner_;
};

// Scope of every settlement: a handle scope, the promise's context entered
// and a run-microtasks scope. In the browser process, closing it runs a
// microtask checkpoint, so reactions run at once. A stack object.
class PromiseResolutionScope {
 public:
  explicit PromiseResolutionScope(const PendingPromise& promise);
  PromiseResolutionScope(const PromiseResolutionScope&) = delete;
  PromiseResolutionScope& operator=(const PromiseResolutionScope&) = delete;
  ~PromiseResolutionScope();

  v8::Local<v8::Context> context() const { return context_; }

 private:
  v8::Isolate* const isolate_;
  v8::HandleScope handle_scope_;
  const v8::Local<v8::Context> context_;
  std::optional<v8::MicrotasksScope> microtasks_scope_;
};

// A promise already resolved with undefined.
v8::Local<v8::Promise> MakeSettledPromise(v8::Isolate* isolate);

template <typename T>
v8::Maybe<bool> PendingPromise::ResolveWith(const T& value) {
  PromiseResolutionScope scope(*this);
  return ResolverHandle()->Resolve(scope.context(),
                                   gin::ConvertToV8(isolate_, value));
}

// static
template <typename T>
void PendingPromise::ResolveFromAnyThread(PendingPromise promise, T value) {
  if (scoped_refptr<base::SingleThreadTaskRunner> runner =
          promise.GetUiTaskRunnerIfOffThread()) {
    runner->PostTask(FROM_HERE,
                     base::BindOnce(&PendingPromise::ResolveFromAnyThread<T>,
                                    std::move(promise), std::move(value)));
    return;
  }
  (void)promise.ResolveWith(value);
}

}  // namespace vireo

#endif  // SRC_BRIDGE_PENDING_PROMISE_H_
