/*
 * Turns native callbacks into script functions and throws the errors for arguments or receivers
 * that do not convert. `CreateFunctionFromNativeCallback` binds a shared invoker to an external
 * that points at the callback's holder and to an options object; a call then reaches
 * `InvokeNativeCallback`, which takes both bound values and passes on the script's own arguments.
 * What differs between functions, such as the mark of a one-time call already made, sits on those
 * bound values, so one cached template serves the whole isolate.
 */
#include "src/bridge/method_binding.h"

#include <v8-exception.h>
#include <v8-primitive.h>

#include <string>

#include "platform/base/check.h"
#include "platform/gin/per_isolate_data.h"
#include "src/bridge/binding_names.h"

namespace vireo {

namespace {

// Key of the invoker template in the per-isolate cache.
const char kInvokerTemplateKey = 0;

// Keeps the callback of a function made by `CreateFunctionFromNativeCallback`
// for as long as the function's bound external lives.
class NativeCallbackHolder final : public gin::CallbackHolderBase {
 public:
  NativeCallbackHolder(v8::Isolate* isolate, NativeFunctionCallback callback)
      : gin::CallbackHolderBase(isolate), callback_(std::move(callback)) {}

  const NativeFunctionCallback& callback() const { return callback_; }
  void Destroy() { delete this; }

 private:
  // Private, so a holder can live only on the heap and is not deleted directly from outside;
  // `Destroy` is the explicit way to free it.
  ~NativeCallbackHolder() override = default;

  const NativeFunctionCallback callback_;
};

void InvokeNativeCallback(v8::Local<v8::External> external,
                          v8::Local<v8::Object> options,
                          gin::Arguments* args) {
  v8::Isolate* isolate = args->isolate();
  v8::Local<v8::Context> context = args->GetContext();
  const bool one_time =
      options->Has(context, gin::StringToSymbol(isolate, kOneTimeOption))
          .FromMaybe(false);
  if (one_time) {
    v8::Local<v8::String> called_key =
        gin::StringToSymbol(isolate, kAlreadyCalledOption);
    // A failed lookup counts as already called, because after the first call the holder is gone.
    if (options->Has(context, called_key).FromMaybe(true)) {
      args->ThrowTypeError(kCalledTwiceError);
      return;
    }
    // Marked before the callback runs, so a call made from inside the callback is refused too. If
    // the mark cannot be set, the callback does not run.
    if (options->Set(context, called_key, v8::True(isolate)).IsNothing()) {
      return;
    }
  }
  // The callback sees only the caller's arguments.
  args->DropArgumentsBeforeCursor();
  // Read only after the one-time check: on a second call the external still holds the address of
  // the deleted holder.
  auto* holder = static_cast<NativeCallbackHolder*>(external->Value());
  // Held for the call: the callback may be freed below.
  NativeFunctionCallback callback = holder->callback();
  callback.Run(args);
  if (one_time) {
    holder->Destroy();
  }
}

v8::Local<v8::FunctionTemplate> GetInvokerTemplate(v8::Isolate* isolate) {
  gin::PerIsolateData* data = gin::PerIsolateData::From(isolate);
  CHECK(data);
  // The key is the constant's address; its value plays no part.
  v8::Local<v8::FunctionTemplate> templ =
      data->GetFunctionTemplate(&kInvokerTemplateKey);
  if (templ.IsEmpty()) {
    // With empty options no receiver is taken, so the first native parameter is the first bound
    // argument.
    templ = CreateInvokerFunctionTemplate(
        isolate, base::BindRepeating(&InvokeNativeCallback), {});
    data->SetFunctionTemplate(&kInvokerTemplateKey, templ);
  }
  return templ;
}

}  // namespace

void RaiseBadArgumentError(const gin::Arguments& args,
                           const MethodBindingOptions& options,
                           size_t index) {
  // `index` counts native parameters, so 0 means the receiver only when `receiver_first` is set;
  // otherwise it is an ordinary argument.
  if (options.receiver_first && index == 0) {
    if (!options.receiver_type_name) {
      args.ThrowTypeError(kIllegalInvocationError);
      return;
    }
    args.ThrowTypeError(std::string(kWrongReceiverErrorPrefix) +
                        options.receiver_type_name);
    return;
  }
  args.ThrowError();
}

void ThrowErrorForNextArgument(gin::Arguments* args) {
  args->Skip();
  args->ThrowError();
}

void ThrowErrorForArguments(gin::Arguments* args, std::string_view message) {
  v8::Isolate* isolate = args->isolate();
  isolate->ThrowException(
      v8::Exception::Error(gin::StringToV8(isolate, message)));
}

namespace internal {

bool RefuseDestroyedReceiver(gin::Arguments* args) {
  v8::Local<v8::Value> receiver = args->GetThisValue();
  if (args->is_for_property()) {
    receiver = args->GetHolderObject();
  }
  if (!receiver->IsObject()) {
    return false;
  }
  v8::Local<v8::Object> object = receiver.As<v8::Object>();
  // The field count is tested first, so the destroyed check never gets an object without internal
  // fields. False only means "not refused here"; `ReadReceiver` still has to convert the receiver.
  if (object->InternalFieldCount() == 0 || !IsWrappedObjectDestroyed(object)) {
    return false;
  }
  args->ThrowTypeError(kDestroyedObjectError);
  return true;
}

}  // namespace internal

v8::Local<v8::FunctionTemplate> CreateInvokerFunctionTemplate(
    v8::Isolate* isolate,
    base::RepeatingCallback<void(v8::Local<v8::External>,
                                 v8::Local<v8::Object>,
                                 gin::Arguments*)> callback,
    const MethodBindingOptions& options) {
  return CreateMethodTemplate(isolate, std::move(callback), options);
}

v8::Local<v8::Function> CreateFunctionFromNativeCallback(
    v8::Isolate* isolate,
    NativeFunctionCallback callback,
    NativeFunctionUse use) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  auto* holder = new NativeCallbackHolder(isolate, std::move(callback));
  v8::Local<v8::Object> options = v8::Object::New(isolate);
  // `InvokeNativeCallback` tests whether the key is present, not its value, so a reusable function
  // leaves the object empty.
  if (use == NativeFunctionUse::kOnce) {
    CHECK(options
              ->Set(context, gin::StringToSymbol(isolate, kOneTimeOption),
                    v8::True(isolate))
              .FromMaybe(false));
  }
  v8::Local<v8::Function> invoker =
      GetInvokerTemplate(isolate)->GetFunction(context).ToLocalChecked();
  v8::Local<v8::Value> bind;
  CHECK(invoker->Get(context, gin::StringToSymbol(isolate, "bind"))
            .ToLocal(&bind) &&
        bind->IsFunction());
  // Amounts to `invoker.bind(invoker, external, options)`. A script call `f(1, 2)` then reaches
  // the invoker as `(external, options, 1, 2)`, and dropping the two consumed values leaves `(1,
  // 2)` for the callback.
  v8::Local<v8::Value> bind_args[] = {invoker, holder->GetHandle(isolate),
                                      options};
  v8::Local<v8::Value> bound;
  CHECK(bind.As<v8::Function>()
            ->Call(context, invoker, 3, bind_args)
            .ToLocal(&bound) &&
        bound->IsFunction());
  return bound.As<v8::Function>();
}

}  // namespace vireo
