#ifndef SRC_TYPES_IMAGE_IMAGE_CONVERTERS_H_
#define SRC_TYPES_IMAGE_IMAGE_CONVERTERS_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-value.h>

#include "platform/gin/converter.h"
#include "platform/ui/gfx/geometry/rect.h"
#include "platform/ui/gfx/geometry/size.h"

namespace gin {

// `{width, height}`, both 32-bit integers and required.
template <>
struct Converter<gfx::Size> {
  static v8::Local<v8::Value> ToV8(v8::Isolate* isolate, const gfx::Size& val);
  static bool FromV8(v8::Isolate* isolate,
                     v8::Local<v8::Value> val,
                     gfx::Size* out);
};

// `{x, y, width, height}`, all 32-bit integers and required.
template <>
struct Converter<gfx::Rect> {
  static bool FromV8(v8::Isolate* isolate,
                     v8::Local<v8::Value> val,
                     gfx::Rect* out);
};

}  // namespace gin

#endif  // SRC_TYPES_IMAGE_IMAGE_CONVERTERS_H_
