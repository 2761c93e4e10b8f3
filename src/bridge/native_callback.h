#ifndef SRC_BRIDGE_NATIVE_CALLBACK_H_
#define SRC_BRIDGE_NATIVE_CALLBACK_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-value.h>

#include "platform/base/functional/callback.h"

namespace vireo {

// A callback that calls the script function `value` with no arguments and
// the function itself as receiver, in its creation context under the
// browser's locker; it keeps the function alive while it lives. False when
// `value` is not a function. On the isolate's thread.
bool ConvertToNativeCallback(v8::Isolate* isolate,
                             v8::Local<v8::Value> value,
                             base::RepeatingClosure* out);

}  // namespace vireo

#endif  // SRC_BRIDGE_NATIVE_CALLBACK_H_
