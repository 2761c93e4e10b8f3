#include "src/bridge/invoke_js_method.h"

#include <node.h>
#include <v8-context.h>
#include <v8-microtask-queue.h>
#include <v8-primitive.h>

#include "platform/gin/converter.h"

namespace vireo {

v8::Local<v8::Value> InvokeJsMethod(v8::Isolate* isolate,
                                    v8::Local<v8::Object> receiver,
                                    const char* method,
                                    std::span<v8::Local<v8::Value>> args) {
  v8::EscapableHandleScope scope(isolate);
  v8::Local<v8::Context> current = isolate->GetCurrentContext();
  if (current.IsEmpty() || !node::GetCurrentEnvironment(current)) {
    return scope.Escape(v8::False(isolate));
  }
  v8::Local<v8::Value> result;
  if (v8::MicrotasksScope::IsRunningMicrotasks(isolate)) {
    // A promise reaction runs outside Node's callback scopes; a scope opened
    // here would be the outermost and find the reaction's async id still
    // current. The reaction's own checkpoint runs what this call queues, and
    // a throw takes the uncaught-exception path as in a callback scope.
    v8::TryCatch try_catch(isolate);
    try_catch.SetVerbose(true);
    v8::Local<v8::Context> context = current;
    v8::Local<v8::Value> function;
    if (!receiver->Get(context, gin::StringToSymbol(isolate, method))
             .ToLocal(&function) ||
        !function->IsFunction() ||
        !function.As<v8::Function>()
             ->Call(context, receiver, static_cast<int>(args.size()),
                    args.data())
             .ToLocal(&result)) {
      result = v8::False(isolate);
    }
    return scope.Escape(result);
  }
  {
    node::CallbackScope callback_scope(isolate, v8::Object::New(isolate),
                                       {0, 0});
    v8::Local<v8::Context> context;
    if (!receiver->GetCreationContext().ToLocal(&context)) {
      context = current;
    }
    v8::MicrotasksScope microtasks(isolate, context->GetMicrotaskQueue(),
                                   v8::MicrotasksScope::kRunMicrotasks);
    if (!node::MakeCallback(isolate, receiver, method,
                            static_cast<int>(args.size()), args.data(), {0, 0})
             .ToLocal(&result)) {
      result = v8::False(isolate);
    }
  }
  return scope.Escape(result);
}

}  // namespace vireo
