#include "src/bridge/invoke_js_method.h"

#include <node.h>
#include <v8-context.h>
#include <v8-microtask-queue.h>
#include <v8-primitive.h>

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
