#ifndef SRC_BRIDGE_EMIT_ON_WRAPPER_H_
#define SRC_BRIDGE_EMIT_ON_WRAPPER_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>

#include <string_view>

#include "src/bridge/event_object.h"
#include "src/bridge/invoke_js_method.h"
#include "src/bridge/isolate_host.h"

namespace vireo {

// Emits `name` with a fresh event object and `values` on the script object
// of `object` (a `WrappedObjectBase` with its class's `kWrapperInfo`), on
// `isolate`. Returns the event's prevented flag; false when the object has
// no wrapper any more, in which case `object` was deleted and must not be
// touched. The isolate's thread.
template <typename Wrapped, typename... Values>
bool EmitOnWrapperIn(v8::Isolate* isolate,
                     Wrapped* object,
                     std::string_view name,
                     const Values&... values) {
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Object> wrapper =
      object->EnsureWrapper(isolate, &Wrapped::kWrapperInfo);
  if (wrapper.IsEmpty()) {
    return false;
  }
  auto [event, event_object] = NewEventObject(isolate);
  if (!event_object) {
    return false;
  }
  EmitEventWithArgs(isolate, wrapper, name, event, values...);
  return event_object->IsDefaultPrevented();
}

// As `EmitOnWrapperIn`, on the main isolate.
template <typename Wrapped, typename... Values>
bool EmitOnWrapper(Wrapped* object,
                   std::string_view name,
                   const Values&... values) {
  return EmitOnWrapperIn(GetMainIsolate(), object, name, values...);
}

}  // namespace vireo

#endif  // SRC_BRIDGE_EMIT_ON_WRAPPER_H_
