#ifndef SRC_DEVICE_SESSION_DEVICE_EVENT_H_
#define SRC_DEVICE_SESSION_DEVICE_EVENT_H_

#include <v8-context.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>

#include <span>
#include <string_view>
#include <vector>

#include "platform/base/values.h"
#include "platform/gin/converter.h"
#include "src/bridge/binding_names.h"
#include "src/bridge/converters/value_converters.h"
#include "src/bridge/event_object.h"
#include "src/bridge/invoke_js_method.h"
#include "src/bridge/isolate_host.h"
#include "src/bridge/scoped_browser_locker.h"
#include "src/session/session_wrapper.h"

namespace vireo {

// Emits `name` on `session` with a fresh event object, a details object
// that `fill(isolate, details)` completes, and the further arguments
// `fill` returns, in the context of the session's script object. Returns
// the prevented flag; false when the session has no script object.
template <typename Fill>
bool EmitSessionEventWithDetails(SessionWrapper* session,
                                 std::string_view name,
                                 Fill fill) {
  v8::Isolate* isolate = GetMainIsolate();
  ScopedBrowserLocker locker(isolate);
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Object> wrapper =
      session->EnsureWrapper(isolate, &SessionWrapper::kWrapperInfo);
  if (wrapper.IsEmpty()) {
    return false;
  }
  v8::Local<v8::Context> context = wrapper->GetCreationContextChecked();
  v8::Context::Scope context_scope(context);
  auto [event, event_object] = NewEventObject(isolate);
  if (!event_object) {
    return false;
  }
  v8::Local<v8::Object> details = v8::Object::New(isolate);
  std::vector<v8::Local<v8::Value>> more = fill(isolate, details);
  std::vector<v8::Local<v8::Value>> args = {gin::StringToV8(isolate, name),
                                            event, details};
  args.insert(args.end(), more.begin(), more.end());
  InvokeJsMethod(isolate, wrapper, kEmitMethodName,
                 std::span<v8::Local<v8::Value>>(args));
  return event_object->IsDefaultPrevented();
}

// Emits `name` on `session` with a fresh event object and the arguments
// `fill(isolate)` returns, in the context of the session's script object.
// Returns the prevented flag; false when the session has no script object.
template <typename Fill>
bool EmitSessionEvent(SessionWrapper* session,
                      std::string_view name,
                      Fill fill) {
  v8::Isolate* isolate = GetMainIsolate();
  ScopedBrowserLocker locker(isolate);
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Object> wrapper =
      session->EnsureWrapper(isolate, &SessionWrapper::kWrapperInfo);
  if (wrapper.IsEmpty()) {
    return false;
  }
  v8::Local<v8::Context> context = wrapper->GetCreationContextChecked();
  v8::Context::Scope context_scope(context);
  auto [event, event_object] = NewEventObject(isolate);
  if (!event_object) {
    return false;
  }
  std::vector<v8::Local<v8::Value>> more = fill(isolate);
  std::vector<v8::Local<v8::Value>> args = {gin::StringToV8(isolate, name),
                                            event};
  args.insert(args.end(), more.begin(), more.end());
  InvokeJsMethod(isolate, wrapper, kEmitMethodName,
                 std::span<v8::Local<v8::Value>>(args));
  return event_object->IsDefaultPrevented();
}

// A script object of `dict`'s members in the order `keys` gives (value
// dictionaries keep theirs sorted); members `keys` does not name are left
// out.
inline v8::Local<v8::Value> OrderedDictToV8(v8::Isolate* isolate,
                                            const base::Value::Dict& dict,
                                            std::span<const char* const> keys) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> object = v8::Object::New(isolate);
  for (const char* key : keys) {
    if (const base::Value* value = dict.Find(key)) {
      v8::Local<v8::Value> member = ConvertBaseValueToV8(isolate, *value);
      if (!member.IsEmpty()) {
        object
            ->CreateDataProperty(context, gin::StringToV8(isolate, key), member)
            .Check();
      }
    }
  }
  return object;
}

// Sets one member of an event's details.
inline void SetDetail(v8::Isolate* isolate,
                      v8::Local<v8::Object> details,
                      std::string_view key,
                      v8::Local<v8::Value> value) {
  details
      ->CreateDataProperty(isolate->GetCurrentContext(),
                           gin::StringToV8(isolate, key), value)
      .Check();
}

}  // namespace vireo

#endif  // SRC_DEVICE_SESSION_DEVICE_EVENT_H_
