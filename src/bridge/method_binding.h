#ifndef SRC_BRIDGE_METHOD_BINDING_H_
#define SRC_BRIDGE_METHOD_BINDING_H_

#include <v8-context.h>
#include <v8-external.h>
#include <v8-function-callback.h>
#include <v8-function.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-microtask-queue.h>
#include <v8-template.h>

#include <cstddef>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/functional/callback.h"
#include "platform/gin/arguments.h"
#include "platform/gin/callback_holder_base.h"
#include "platform/gin/converter.h"
#include "src/bridge/constructible_object_base.h"
#include "src/bridge/wrapped_object_base.h"

// Pointers to wrapped classes convert from their wrappers (null when the
// value is no live wrapper of that class) and to them (null for null).
namespace gin {

template <typename T>
struct Converter<
    T*,
    std::enable_if_t<std::is_base_of_v<vireo::WrappedObjectBase, T>>> {
  static v8::Local<v8::Value> ToV8(v8::Isolate* isolate, T* val) {
    if (!val) {
      return v8::Null(isolate);
    }
    v8::Local<v8::Object> wrapper =
        val->EnsureWrapper(isolate, &T::kWrapperInfo);
    if (wrapper.IsEmpty()) {
      return v8::Null(isolate);
    }
    return wrapper;
  }
  static bool FromV8(v8::Isolate* isolate, v8::Local<v8::Value> val, T** out) {
    vireo::WrappedObjectBase* object =
        vireo::UnwrapWrappedObject(isolate, val, &T::kWrapperInfo);
    if (!object) {
      return false;
    }
    *out = static_cast<T*>(object);
    return true;
  }
};

}  // namespace gin

namespace vireo {

// How a bound method takes its receiver; copied into every holder.
struct MethodBindingOptions {
  // The native callback's first parameter is the call's receiver (its `this`;
  // for an accessor, the holder) instead of the first script argument.
  bool receiver_first = false;
  // The receiver class's type name, for the wrong-receiver error; may be null.
  // A static text.
  const char* receiver_type_name = nullptr;
};

// Holder base of bound native callbacks: see `gin::CallbackHolderBase`.
class FunctionHolderBase : public gin::CallbackHolderBase {
 public:
  // The function template's data; empty once the isolate is going away.
  v8::Local<v8::External> ExternalHandle(v8::Isolate* isolate) {
    return GetHandle(isolate);
  }

 protected:
  explicit FunctionHolderBase(v8::Isolate* isolate)
      : gin::CallbackHolderBase(isolate) {}
  ~FunctionHolderBase() override = default;
};

template <typename Signature>
class BoundMethodHolder;

// Owns one bound callback for as long as its function template's data
// lives. Lives on the isolate's thread.
template <typename R, typename... Args>
class BoundMethodHolder<R(Args...)> final : public FunctionHolderBase {
 public:
  using Callback = base::RepeatingCallback<R(Args...)>;

  BoundMethodHolder(v8::Isolate* isolate,
                    Callback callback,
                    const MethodBindingOptions& options)
      : FunctionHolderBase(isolate),
        callback_(std::move(callback)),
        options_(options) {}

  const Callback& callback() const { return callback_; }
  const MethodBindingOptions& options() const { return options_; }

 private:
  ~BoundMethodHolder() override = default;

  const Callback callback_;
  const MethodBindingOptions options_;
};

// Throws the error for native parameter `index` that did not convert: the
// wrong-receiver error for the receiver, else the cursor's generic argument
// error (too few arguments, or the argument's index and `typeof`).
void RaiseBadArgumentError(const gin::Arguments& args,
                           const MethodBindingOptions& options,
                           size_t index);

// For bindings that read their arguments by hand: moves past the argument
// that failed, then throws the generic argument error naming it.
void ThrowErrorForNextArgument(gin::Arguments* args);

// Throws a script `Error` with `message` (UTF-8); the caller then returns.
void ThrowErrorForArguments(gin::Arguments* args, std::string_view message);

namespace internal {

// True (and the destroyed error thrown) when the receiver is a wrapper whose
// native object is gone. A receiver without internal fields is no wrapper:
// it gets the wrong-receiver error instead.
bool RefuseDestroyedReceiver(gin::Arguments* args);

template <typename T>
inline constexpr bool kIsWrappedPointer = std::is_pointer_v<T>&&
    std::is_base_of_v<WrappedObjectBase, std::remove_pointer_t<T>>;

template <typename T>
inline constexpr bool kIsConstructiblePointer = std::is_pointer_v<T>&&
    std::is_base_of_v<ConstructibleObjectBase, std::remove_pointer_t<T>>;

// A class that can tell its own objects apart (`T::FromV8`, null for any
// other value) is read through it; any other constructible class trusts the
// wrapper's field.
template <typename T>
bool ReadConstructible(v8::Isolate* isolate,
                       v8::Local<v8::Value> value,
                       T* out) {
  using Class = std::remove_pointer_t<T>;
  if constexpr (requires { Class::FromV8(isolate, value); }) {
    Class* object = Class::FromV8(isolate, value);
    if (!object) {
      return false;
    }
    *out = object;
    return true;
  } else {
    ConstructibleObjectBase* object = UnwrapConstructibleObject(isolate, value);
    if (!object) {
      return false;
    }
    *out = static_cast<T>(object);
    return true;
  }
}

template <typename T>
bool ReadReceiver(gin::Arguments* args, T* out) {
  v8::Local<v8::Value> receiver = args->GetThisValue();
  if (args->is_for_property()) {
    receiver = args->GetHolderObject();
  }
  if constexpr (kIsWrappedPointer<T>) {
    return gin::ConvertFromV8(args->isolate(), receiver, out);
  } else if constexpr (kIsConstructiblePointer<T>) {
    return ReadConstructible(args->isolate(), receiver, out);
  } else if constexpr (std::is_same_v<T, v8::Local<v8::Object>>) {
    if (!receiver->IsObject()) {
      return false;
    }
    *out = receiver.As<v8::Object>();
    return true;
  } else {
    return false;
  }
}

// Converts native parameter `I`; on failure the error is already thrown.
template <size_t I, typename T>
bool UnpackParameter(gin::Arguments* args,
                     const MethodBindingOptions& options,
                     T* out) {
  const bool is_receiver = I == 0 && options.receiver_first;
  if (is_receiver && RefuseDestroyedReceiver(args)) {
    return false;
  }
  if constexpr (std::is_same_v<T, v8::Isolate*>) {
    *out = args->isolate();
    return true;
  } else if constexpr (std::is_same_v<T, gin::Arguments*>) {
    *out = args;
    return true;
  } else if constexpr (requires { ReadOptionalNextArgument(args, out); }) {
    // A trailing optional argument whose reader never fails (found through
    // its type's namespace).
    return ReadOptionalNextArgument(args, out);
  } else {
    bool converted = false;
    if (is_receiver) {
      converted = ReadReceiver(args, out);
    } else if constexpr (!kIsConstructiblePointer<T>) {
      converted = args->GetNext(out);
    } else if constexpr (requires {
                           std::remove_pointer_t<T>::FromV8(args->isolate(),
                                                            {});
                         }) {
      // Arguments of a class that tells its own objects apart.
      v8::Local<v8::Value> value;
      converted = args->GetNext(&value) &&
                  ReadConstructible(args->isolate(), value, out);
    }
    if (!converted) {
      RaiseBadArgumentError(*args, options, I);
    }
    return converted;
  }
}

template <typename... Args>
using ParameterStorage = std::tuple<std::decay_t<Args>...>;

}  // namespace internal

// Converts every parameter in order; stops at the first failure, whose
// error stands.
template <typename... Args, size_t... I>
bool UnpackMethodArguments(
    [[maybe_unused]] gin::Arguments* args,
    [[maybe_unused]] const MethodBindingOptions& options,
    [[maybe_unused]] internal::ParameterStorage<Args...>* storage,
    std::index_sequence<I...>) {
  return (internal::UnpackParameter<I>(args, options, &std::get<I>(*storage)) &&
          ...);
}

// Runs the callback with the converted values in a run-microtasks scope and
// makes its converted result the call's return value.
template <typename R, typename... Args, size_t... I>
void InvokeBoundCallback(gin::Arguments* args,
                         const base::RepeatingCallback<R(Args...)>& callback,
                         internal::ParameterStorage<Args...>* storage,
                         std::index_sequence<I...>) {
  // A reference of our own: the callback may drop the holder's.
  base::RepeatingCallback<R(Args...)> bound = callback;
  v8::Isolate* isolate = args->isolate();
  v8::MicrotasksScope microtasks(isolate,
                                 args->GetContext()->GetMicrotaskQueue(),
                                 v8::MicrotasksScope::kRunMicrotasks);
  if constexpr (std::is_void_v<R>) {
    bound.Run(static_cast<Args&&>(std::get<I>(*storage))...);
  } else {
    args->Return(bound.Run(static_cast<Args&&>(std::get<I>(*storage))...));
  }
}

template <typename Signature>
void DispatchMethodCall(gin::Arguments* args);

template <typename R, typename... Args>
struct MethodDispatcher;

template <typename R, typename... Args>
struct MethodDispatcher<R(Args...)> {
  static void Dispatch(gin::Arguments* args) {
    v8::Local<v8::Value> data = args->GetDataValue();
    CHECK(data->IsExternal());
    auto* holder = static_cast<BoundMethodHolder<R(Args...)>*>(
        data.As<v8::External>()->Value());
    internal::ParameterStorage<Args...> storage;
    if (!UnpackMethodArguments<Args...>(args, holder->options(), &storage,
                                        std::index_sequence_for<Args...>())) {
      return;
    }
    InvokeBoundCallback(args, holder->callback(), &storage,
                        std::index_sequence_for<Args...>());
  }
};

// Fetches the holder from the function's data, converts the parameters and
// runs the callback; nothing runs when a parameter does not convert.
template <typename Signature>
void DispatchMethodCall(gin::Arguments* args) {
  MethodDispatcher<Signature>::Dispatch(args);
}

// The V8 entry of bound methods of `Signature`.
template <typename Signature>
void MethodCallEntry(const v8::FunctionCallbackInfo<v8::Value>& info) {
  gin::Arguments args(info);
  DispatchMethodCall<Signature>(&args);
}

// A function template that runs `callback` with parameters converted from
// the call. The holder lives as long as the template's data.
template <typename R, typename... Args>
v8::Local<v8::FunctionTemplate> CreateMethodTemplate(
    v8::Isolate* isolate,
    base::RepeatingCallback<R(Args...)> callback,
    const MethodBindingOptions& options = {}) {
  auto* holder =
      new BoundMethodHolder<R(Args...)>(isolate, std::move(callback), options);
  return v8::FunctionTemplate::New(
      isolate, &MethodCallEntry<R(Args...)>, holder->ExternalHandle(isolate),
      v8::Local<v8::Signature>(), 0, v8::ConstructorBehavior::kAllow,
      v8::SideEffectType::kHasSideEffect);
}

template <typename R, typename... Args>
v8::Local<v8::FunctionTemplate> CreateMethodTemplate(
    v8::Isolate* isolate,
    R (*function)(Args...),
    const MethodBindingOptions& options = {}) {
  return CreateMethodTemplate(isolate, base::BindRepeating(function), options);
}

// Methods of a class `T`, receiver first: `CreateMethodTemplate(isolate,
// &T::Method, {true, T::kTypeName})`.
template <typename R, typename T, typename... Args>
v8::Local<v8::FunctionTemplate> CreateMethodTemplate(
    v8::Isolate* isolate,
    R (T::*method)(Args...),
    const MethodBindingOptions& options) {
  return CreateMethodTemplate(isolate, base::BindRepeating(method), options);
}

template <typename R, typename T, typename... Args>
v8::Local<v8::FunctionTemplate> CreateMethodTemplate(
    v8::Isolate* isolate,
    R (T::*method)(Args...) const,
    const MethodBindingOptions& options) {
  return CreateMethodTemplate(isolate, base::BindRepeating(method), options);
}

// Whether a function from a native callback may run more than once.
enum class NativeFunctionUse {
  kAnyNumberOfTimes,
  // The second call throws a `TypeError`; the callback is freed after the
  // first.
  kOnce,
};

using NativeFunctionCallback = base::RepeatingCallback<void(gin::Arguments*)>;

// The invoker's template: runs the callback behind its first argument.
v8::Local<v8::FunctionTemplate> CreateInvokerFunctionTemplate(
    v8::Isolate* isolate,
    base::RepeatingCallback<void(v8::Local<v8::External>,
                                 v8::Local<v8::Object>,
                                 gin::Arguments*)> callback,
    const MethodBindingOptions& options);

// A script function that runs `callback` with the call's arguments, in the
// current context.
v8::Local<v8::Function> CreateFunctionFromNativeCallback(
    v8::Isolate* isolate,
    NativeFunctionCallback callback,
    NativeFunctionUse use = NativeFunctionUse::kAnyNumberOfTimes);

}  // namespace vireo

#endif  // SRC_BRIDGE_METHOD_BINDING_H_
