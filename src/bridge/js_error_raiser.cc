/*
 * Throws a script `Error` or `TypeError` built from native text on a fixed isolate or the thread's
 * current one.
 */
#include "src/bridge/js_error_raiser.h"

#include <v8-exception.h>

#include "platform/gin/converter.h"

namespace vireo {

JsErrorRaiser::JsErrorRaiser(v8::Isolate* isolate) : isolate_(isolate) {}

// Resolved at each call, so a raiser built with null follows whichever isolate is current then.
v8::Isolate* JsErrorRaiser::isolate() const {
  return isolate_ ? isolate_ : v8::Isolate::GetCurrent();
}

void JsErrorRaiser::RaiseError(std::string_view message) const {
  v8::Isolate* target = isolate();
  if (!target || target->IsExecutionTerminating()) {
    return;
  }
  target->ThrowException(
      v8::Exception::Error(gin::StringToV8(target, message)));
}

void JsErrorRaiser::RaiseTypeError(std::string_view message) const {
  v8::Isolate* target = isolate();
  if (!target || target->IsExecutionTerminating()) {
    return;
  }
  target->ThrowException(
      v8::Exception::TypeError(gin::StringToV8(target, message)));
}

}  // namespace vireo
