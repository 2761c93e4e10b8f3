#ifndef SRC_BRIDGE_EVENT_OBJECT_H_
#define SRC_BRIDGE_EVENT_OBJECT_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>

#include <utility>

#include "platform/gin/wrapper_info.h"
#include "src/bridge/wrapped_object_base.h"

namespace vireo {

// The object passed first to every listener of an emitted event. Script
// marks it prevented; native code reads the flag after the emit. Owned by
// its wrapper. Lives on the isolate's thread.
class EventObject : public WrappedObjectBase {
 public:
  static gin::WrapperInfo kWrapperInfo;

  EventObject();
  ~EventObject() override;

  void PreventDefault() { prevented_ = true; }
  bool IsDefaultPrevented() const { return prevented_; }

  // WrappedObjectBase:
  gin::ObjectTemplateBuilder MakeTemplateBuilder(v8::Isolate* isolate) override;
  const char* GetTypeName() override;

 private:
  bool prevented_ = false;
};

// A new event object and its wrapper; (empty, null) when the wrapper could
// not be made, the object then being deleted already.
std::pair<v8::Local<v8::Object>, EventObject*> NewEventObject(
    v8::Isolate* isolate);

}  // namespace vireo

#endif  // SRC_BRIDGE_EVENT_OBJECT_H_
