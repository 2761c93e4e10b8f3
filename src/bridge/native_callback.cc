/*
 * Binds a script function, held through a shared handle, into a native closure that returns
 * nothing; for other values it fails and leaves `*out` untouched.
 */
#include "src/bridge/native_callback.h"

#include <v8-function.h>

#include "src/bridge/shared_js_function.h"

namespace vireo {

bool ConvertToNativeCallback(v8::Isolate* isolate,
                             v8::Local<v8::Value> value,
                             base::RepeatingClosure* out) {
  if (value.IsEmpty() || !value->IsFunction()) {
    return false;
  }
  *out = BindSharedJsFunction<void>(
      isolate, SharedJsFunction::Create(isolate, value.As<v8::Function>()));
  return true;
}

}  // namespace vireo
