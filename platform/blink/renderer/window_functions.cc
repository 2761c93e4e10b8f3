/*
 * Defines the functions of its table on a context's global object, each created in that context; a
 * function that cannot be created is skipped and the rest still go on.
 */
#include "platform/blink/renderer/window_functions.h"

#include <v8-function.h>
#include <v8-isolate.h>
#include <v8-primitive.h>

#include <utility>

#include "platform/blink/renderer/structured_clone.h"
#include "platform/gin/converter.h"

namespace blink {

void InstallWindowFunctions(v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Object> global = context->Global();
  const std::pair<const char*, v8::FunctionCallback> functions[] = {
      {"structuredClone", &StructuredClone},
  };
  for (const auto& [name, callback] : functions) {
    v8::Local<v8::Function> function;
    // The 1 is the `length` that script sees, and kThrow makes calling the function with `new`
    // throw.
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
