#ifndef SRC_WINDOW_WINDOW_CONVERTERS_H_
#define SRC_WINDOW_WINDOW_CONVERTERS_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-value.h>

#include <vector>

#include "platform/gin/converter.h"
#include "platform/ui/gfx/geometry/rect.h"
#include "platform/ui/gfx/geometry/size.h"

namespace vireo {

// Geometry as the window and view classes take and give it, through the
// geometry converters: rectangles and sizes as objects, sizes and points
// also as two-element arrays. Own types, so that they do not meet the
// native-image module's converters of the plain geometry types.
struct WindowRect {
  gfx::Rect rect;
};
struct WindowSize {
  gfx::Size size;
};
// A two-element array of integers: width then height, or x then y.
struct IntegerPair {
  int32_t first = 0;
  int32_t second = 0;
};

}  // namespace vireo

namespace gin {

template <>
struct Converter<vireo::WindowRect> {
  static v8::Local<v8::Value> ToV8(v8::Isolate* isolate,
                                   const vireo::WindowRect& val);
  static bool FromV8(v8::Isolate* isolate,
                     v8::Local<v8::Value> val,
                     vireo::WindowRect* out);
};

template <>
struct Converter<vireo::WindowSize> {
  static bool FromV8(v8::Isolate* isolate,
                     v8::Local<v8::Value> val,
                     vireo::WindowSize* out);
};

template <>
struct Converter<vireo::IntegerPair> {
  static v8::Local<v8::Value> ToV8(v8::Isolate* isolate,
                                   const vireo::IntegerPair& val);
};

}  // namespace gin

#endif  // SRC_WINDOW_WINDOW_CONVERTERS_H_
