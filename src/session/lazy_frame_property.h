#ifndef SRC_SESSION_LAZY_FRAME_PROPERTY_H_
#define SRC_SESSION_LAZY_FRAME_PROPERTY_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>

#include <string_view>

namespace vireo {

// Defines `name` on `object` as the frame object of the frame with these
// ids, read on first use. Frame objects live above sessions, so the
// contents module hands the setter down at start-up.
using LazyFramePropertySetter = bool (*)(v8::Isolate* isolate,
                                         v8::Local<v8::Object> object,
                                         std::string_view name,
                                         int render_process_id,
                                         int routing_id);

void SetLazyFramePropertySetter(LazyFramePropertySetter setter);
// Null until set.
LazyFramePropertySetter GetLazyFramePropertySetter();

}  // namespace vireo

#endif  // SRC_SESSION_LAZY_FRAME_PROPERTY_H_
