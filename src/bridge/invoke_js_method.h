#ifndef SRC_BRIDGE_INVOKE_JS_METHOD_H_
#define SRC_BRIDGE_INVOKE_JS_METHOD_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-value.h>

#include <span>
#include <string_view>

#include "platform/gin/converter.h"
#include "src/bridge/binding_names.h"

namespace vireo {

// Calls `receiver[method]` (`method` NUL-terminated UTF-8) with `args` as
// Node.js calls into script: in a callback scope, so an exception reaches
// Node's uncaught-exception handling and the next-tick queue and microtasks
// run after, and in a run-microtasks scope on the receiver's creation
// context. Yields the method's result; the boolean false when the current
// context has no Node.js environment (nothing is called) or the method threw.
v8::Local<v8::Value> InvokeJsMethod(v8::Isolate* isolate,
                                    v8::Local<v8::Object> receiver,
                                    const char* method,
                                    std::span<v8::Local<v8::Value>> args);

// `receiver.method(values...)`, each value converted; see `InvokeJsMethod`.
template <typename... Values>
v8::Local<v8::Value> CallJsMethodWithArgs(v8::Isolate* isolate,
                                          v8::Local<v8::Object> receiver,
                                          const char* method,
                                          const Values&... values) {
  v8::EscapableHandleScope scope(isolate);
  v8::Local<v8::Value> args[] = {v8::Undefined(isolate),
                                 gin::ConvertToV8(isolate, values)...};
  return scope.Escape(InvokeJsMethod(
      isolate, receiver, method,
      std::span<v8::Local<v8::Value>>(args + 1, sizeof...(Values))));
}

// `receiver.emit(name, values...)`: emits an event on an event-emitter
// object; see `InvokeJsMethod`.
template <typename... Values>
v8::Local<v8::Value> EmitEventWithArgs(v8::Isolate* isolate,
                                       v8::Local<v8::Object> receiver,
                                       std::string_view name,
                                       const Values&... values) {
  v8::EscapableHandleScope scope(isolate);
  v8::Local<v8::Value> args[] = {gin::StringToV8(isolate, name),
                                 gin::ConvertToV8(isolate, values)...};
  return scope.Escape(InvokeJsMethod(isolate, receiver, kEmitMethodName,
                                     std::span<v8::Local<v8::Value>>(args)));
}

// `receiver.emit(name)` without an event object: start-up, exit,
// document-phase and close events. Empty when a listener threw.
inline v8::Local<v8::Value> EmitSimpleEvent(v8::Isolate* isolate,
                                            v8::Local<v8::Object> receiver,
                                            std::string_view name) {
  return EmitEventWithArgs(isolate, receiver, name);
}

// `receiver.emit(name, value)`.
template <typename Value>
v8::Local<v8::Value> EmitEventWithValue(v8::Isolate* isolate,
                                        v8::Local<v8::Object> receiver,
                                        std::string_view name,
                                        const Value& value) {
  return EmitEventWithArgs(isolate, receiver, name, value);
}

}  // namespace vireo

#endif  // SRC_BRIDGE_INVOKE_JS_METHOD_H_
