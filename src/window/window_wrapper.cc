#include "src/window/window_wrapper.h"

#include <set>

#include "platform/base/no_destructor.h"

namespace vireo {
namespace {

// Every live window object: other constructible objects (views, say) are
// not windows.
std::set<const ConstructibleObjectBase*>& LiveWindows() {
  static base::NoDestructor<std::set<const ConstructibleObjectBase*>> windows;
  return *windows;
}

}  // namespace

WindowWrapper::WindowWrapper(std::unique_ptr<HostWindow> host_window)
    : host_window_(std::move(host_window)) {
  LiveWindows().insert(this);
}

WindowWrapper::~WindowWrapper() {
  LiveWindows().erase(this);
}

// static
WindowWrapper* WindowWrapper::FromV8(v8::Isolate* isolate,
                                     v8::Local<v8::Value> value) {
  ConstructibleObjectBase* object = UnwrapConstructibleObject(isolate, value);
  if (!object || !LiveWindows().contains(object)) {
    return nullptr;
  }
  return static_cast<WindowWrapper*>(object);
}

}  // namespace vireo
