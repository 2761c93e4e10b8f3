/*
 * Defines the script side of the event object: `preventDefault` sets a flag that script reads
 * through a property and native code reads after the emit.
 */
#include "src/bridge/event_object.h"

#include "src/bridge/binding_names.h"
#include "src/bridge/method_binding.h"

namespace vireo {

gin::WrapperInfo EventObject::kWrapperInfo;

EventObject::EventObject() = default;

EventObject::~EventObject() = default;

gin::ObjectTemplateBuilder EventObject::MakeTemplateBuilder(
    v8::Isolate* isolate) {
  const MethodBindingOptions options = {true, kEventTypeName};
  return WrappedObjectBase::MakeTemplateBuilder(isolate)
      .SetMethod(
          kPreventDefaultMethodName,
          CreateMethodTemplate(isolate, &EventObject::PreventDefault, options))
      .SetProperty(kDefaultPreventedPropertyName,
                   CreateMethodTemplate(
                       isolate, &EventObject::IsDefaultPrevented, options));
}

const char* EventObject::GetTypeName() {
  return kEventTypeName;
}

std::pair<v8::Local<v8::Object>, EventObject*> NewEventObject(
    v8::Isolate* isolate) {
  // Not held by a smart pointer, because the wrapper takes ownership.
  auto* event = new EventObject();
  v8::Local<v8::Object> wrapper =
      event->EnsureWrapper(isolate, &EventObject::kWrapperInfo);
  // No `delete` here: when wrapping fails the object is already gone, and a second one would free
  // it twice.
  if (wrapper.IsEmpty()) {
    return {v8::Local<v8::Object>(), nullptr};
  }
  return {wrapper, event};
}

}  // namespace vireo
