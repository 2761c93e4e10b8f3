#include "platform/blink/renderer/window_functions.h"

#include <v8-exception.h>
#include <v8-function.h>
#include <v8-isolate.h>
#include <v8-microtask-queue.h>
#include <v8-primitive.h>

#include <string>
#include <vector>

#include "platform/blink/renderer/worker_thread.h"
#include "platform/gin/converter.h"

namespace blink {
namespace {

void ThrowTypeError(v8::Isolate* isolate, const std::string& message) {
  isolate->ThrowException(
      v8::Exception::TypeError(gin::StringToV8(isolate, message)));
}

// The world's own DOMException named `name`; an Error of that name where
// the world has no such class.
v8::Local<v8::Value> MakeDOMException(v8::Local<v8::Context> context,
                                      const std::string& message,
                                      const char* name) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Value> constructor;
  v8::Local<v8::Object> made;
  v8::Local<v8::Value> argv[] = {gin::StringToV8(isolate, message),
                                 gin::StringToV8(isolate, name)};
  v8::TryCatch try_catch(isolate);
  if (context->Global()
          ->Get(context, gin::StringToV8(isolate, "DOMException"))
          .ToLocal(&constructor) &&
      constructor->IsFunction() &&
      constructor.As<v8::Function>()
          ->NewInstance(context, 2, argv)
          .ToLocal(&made)) {
    return made;
  }
  v8::Local<v8::Value> error =
      v8::Exception::Error(gin::StringToV8(isolate, message));
  error.As<v8::Object>()
      ->Set(context, gin::StringToV8(isolate, "name"),
            gin::StringToV8(isolate, name))
      .FromMaybe(false);
  return error;
}

void QueueMicrotask(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  if (info.Length() < 1 || !info[0]->IsFunction()) {
    ThrowTypeError(isolate,
                   "Failed to execute 'queueMicrotask' on 'Window': "
                   "parameter 1 is not of type 'Function'.");
    return;
  }
  // Queued on the calling context's own queue, so that it runs in this
  // world (and what it throws is this world's uncaught error).
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::MicrotaskQueue* queue = context->GetMicrotaskQueue();
  if (queue) {
    queue->EnqueueMicrotask(isolate, info[0].As<v8::Function>());
  } else {
    isolate->EnqueueMicrotask(info[0].As<v8::Function>());
  }
}

void StructuredClone(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  if (info.Length() < 1) {
    ThrowTypeError(isolate,
                   "Failed to execute 'structuredClone' on 'Window': 1 "
                   "argument required, but only 0 present.");
    return;
  }
  if (info.Length() > 1 && info[1]->IsObject()) {
    v8::Local<v8::Value> transfer;
    if (!info[1]
             .As<v8::Object>()
             ->Get(context, gin::StringToV8(isolate, "transfer"))
             .ToLocal(&transfer)) {
      return;
    }
    if (transfer->IsArray() && transfer.As<v8::Array>()->Length() > 0) {
      isolate->ThrowException(MakeDOMException(
          context,
          "Failed to execute 'structuredClone' on 'Window': transferring "
          "is not supported.",
          "DataCloneError"));
      return;
    }
  }
  std::vector<uint8_t> bytes;
  std::string why;
  {
    v8::TryCatch try_catch(isolate);
    if (!SerializeScriptValue(context, info[0], &bytes)) {
      if (try_catch.HasTerminated()) {
        try_catch.ReThrow();
        return;
      }
      // The serializer's own error (a plain Error) names what did not
      // clone; anything else a getter threw is kept.
      v8::Local<v8::Value> thrown = try_catch.Exception();
      if (!thrown->IsNativeError()) {
        try_catch.ReThrow();
        return;
      }
      v8::Local<v8::Value> message;
      if (!thrown.As<v8::Object>()
               ->Get(context, gin::StringToV8(isolate, "message"))
               .ToLocal(&message)) {
        return;
      }
      v8::String::Utf8Value text(isolate, message);
      why = *text ? *text : "The value could not be cloned.";
      if (thrown.As<v8::Object>()
              ->Get(context, gin::StringToV8(isolate, "name"))
              .ToLocal(&message) &&
          !message->StrictEquals(gin::StringToV8(isolate, "Error"))) {
        try_catch.ReThrow();
        return;
      }
    }
  }
  if (!why.empty()) {
    isolate->ThrowException(MakeDOMException(
        context, "Failed to execute 'structuredClone' on 'Window': " + why,
        "DataCloneError"));
    return;
  }
  v8::Local<v8::Value> copy;
  if (DeserializeScriptValue(context, bytes).ToLocal(&copy)) {
    info.GetReturnValue().Set(copy);
  }
}

}  // namespace

void InstallWindowFunctions(v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Object> global = context->Global();
  const std::pair<const char*, v8::FunctionCallback> functions[] = {
      {"queueMicrotask", &QueueMicrotask},
      {"structuredClone", &StructuredClone},
  };
  for (const auto& [name, callback] : functions) {
    v8::Local<v8::Function> function;
    if (v8::Function::New(context, callback, v8::Local<v8::Value>(), 1,
                          v8::ConstructorBehavior::kThrow)
            .ToLocal(&function)) {
      function->SetName(gin::StringToV8(isolate, name));
      global->Set(context, gin::StringToV8(isolate, name), function)
          .FromMaybe(false);
    }
  }
}

}  // namespace blink
