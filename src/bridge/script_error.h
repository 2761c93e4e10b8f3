#ifndef SRC_BRIDGE_SCRIPT_ERROR_H_
#define SRC_BRIDGE_SCRIPT_ERROR_H_

#include <v8-context.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-primitive.h>

namespace vireo {

// Rebuilds an error that another process or world reported by its parts.
// In `context`, on its isolate's thread. The error is of the engine's class
// that `name` names (`Error`, `TypeError`, `RangeError`, `ReferenceError`,
// `SyntaxError`), else an `Error` whose own `name` is `name` (unless
// empty); it carries `message`, and `stack` (when not empty) replaces the
// stack the engine records here. Empty, with an exception pending, only
// when the engine could not make it.
v8::MaybeLocal<v8::Object> NewScriptError(v8::Local<v8::Context> context,
                                          v8::Local<v8::String> name,
                                          v8::Local<v8::String> message,
                                          v8::Local<v8::String> stack);

}  // namespace vireo

#endif  // SRC_BRIDGE_SCRIPT_ERROR_H_
