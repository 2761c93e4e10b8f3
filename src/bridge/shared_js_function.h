#ifndef SRC_BRIDGE_SHARED_JS_FUNCTION_H_
#define SRC_BRIDGE_SHARED_JS_FUNCTION_H_

#include <v8-context.h>
#include <v8-function.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-microtask-queue.h>
#include <v8-persistent-handle.h>

#include <atomic>
#include <cstdint>
#include <type_traits>

#include "platform/base/functional/bind.h"
#include "platform/base/functional/callback.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/gin/converter.h"
#include "src/bridge/scoped_browser_locker.h"
#include "src/bridge/script_call_batch.h"

namespace vireo {

// A shared handle on a script function that native code keeps (handlers
// that scripts install). Copies may travel to and be dropped on any thread;
// the function is read and called only on its isolate's thread, and the
// last copy's release disposes the handle there (posted back when dropped
// elsewhere).
class SharedJsFunction {
 public:
  // Holds no function.
  SharedJsFunction() = default;
  // On the isolate's thread; an empty `function` gives a handle without one.
  static SharedJsFunction Create(v8::Isolate* isolate,
                                 v8::Local<v8::Function> function);
  SharedJsFunction(const SharedJsFunction& other);
  SharedJsFunction& operator=(const SharedJsFunction& other);
  SharedJsFunction(SharedJsFunction&& other) noexcept;
  SharedJsFunction& operator=(SharedJsFunction&& other) noexcept;
  ~SharedJsFunction();

  bool HasFunction() const;
  // On the isolate's thread; empty when no function is held.
  v8::Local<v8::Function> LocalFunction(v8::Isolate* isolate) const;

 private:
  struct Record {
    std::atomic<int32_t> count{0};
    v8::Global<v8::Function> function;
    // Of the thread that made the record.
    scoped_refptr<base::SingleThreadTaskRunner> owner_runner;
  };

  static void Acquire(Record* record);
  static void Release(Record* record);

  Record* record_ = nullptr;
};

// An isolate and a strong handle on one script value, copyable; used on the
// isolate's thread only.
class IsolateBoundHandle {
 public:
  IsolateBoundHandle() = default;
  IsolateBoundHandle(v8::Isolate* isolate, v8::Local<v8::Value> value);
  IsolateBoundHandle(const IsolateBoundHandle& other);
  IsolateBoundHandle& operator=(const IsolateBoundHandle& other);
  ~IsolateBoundHandle();

  v8::Isolate* isolate() const { return isolate_; }
  bool IsEmpty() const { return value_.IsEmpty(); }
  // Empty when none.
  v8::Local<v8::Value> Get() const;

 private:
  v8::Isolate* isolate_ = nullptr;
  v8::Global<v8::Value> value_;
};

namespace internal {

template <typename R, typename... Args>
R CallInContext(v8::Isolate* isolate,
                v8::Local<v8::Context> context,
                v8::Local<v8::Function> function,
                Args... args) {
  v8::Local<v8::Value> argv[] = {gin::ConvertToV8(isolate, args)...,
                                 v8::Local<v8::Value>()};
  v8::MaybeLocal<v8::Value> result =
      function->Call(context, function, sizeof...(Args), argv);
  if constexpr (std::is_void_v<R>) {
    return;
  } else {
    R converted{};
    v8::Local<v8::Value> value;
    if (result.ToLocal(&value)) {
      gin::ConvertFromV8(isolate, value, &converted);
    }
    return converted;
  }
}

}  // namespace internal

// Calls the held function with `args` converted to script values, the
// function itself as receiver, in its creation context with a run-microtasks
// scope (those of an open `ScriptCallBatch` when there is one); returns the
// converted result, or `R()` when nothing is held or the call or the
// conversion fails. On the isolate's thread.
template <typename R, typename... Args>
R RunSharedJsFunction(v8::Isolate* isolate,
                      const SharedJsFunction& function,
                      Args... args) {
  if (ScriptCallBatch* batch = ScriptCallBatch::Current(isolate)) {
    v8::HandleScope handle_scope(isolate);
    if (!function.HasFunction()) {
      return R();
    }
    v8::Local<v8::Function> local = function.LocalFunction(isolate);
    v8::Local<v8::Context> context;
    if (batch->EnterCreationContext(local, &context)) {
      return internal::CallInContext<R>(isolate, context, local, args...);
    }
  }
  ScopedBrowserLocker locker(isolate);
  v8::HandleScope handle_scope(isolate);
  if (!function.HasFunction()) {
    return R();
  }
  v8::Local<v8::Function> local = function.LocalFunction(isolate);
  v8::Local<v8::Context> context = local->GetCreationContextChecked();
  v8::MicrotasksScope microtasks(isolate, context->GetMicrotaskQueue(),
                                 v8::MicrotasksScope::kRunMicrotasks);
  v8::Context::Scope context_scope(context);
  return internal::CallInContext<R>(isolate, context, local, args...);
}

// A callback that runs the held function with its arguments; it keeps the
// function alive, and may be copied to and dropped on any thread, but runs
// on the isolate's thread only.
template <typename R, typename... Args>
base::RepeatingCallback<R(Args...)> BindSharedJsFunction(
    v8::Isolate* isolate,
    SharedJsFunction function) {
  return base::BindRepeating(&RunSharedJsFunction<R, Args...>, isolate,
                             std::move(function));
}

}  // namespace vireo

#endif  // SRC_BRIDGE_SHARED_JS_FUNCTION_H_
