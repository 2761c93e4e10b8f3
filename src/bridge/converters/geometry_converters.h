#ifndef SRC_BRIDGE_CONVERTERS_GEOMETRY_CONVERTERS_H_
#define SRC_BRIDGE_CONVERTERS_GEOMETRY_CONVERTERS_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-value.h>

#include <cstdint>

#include "platform/ui/display/display.h"
#include "platform/ui/gfx/geometry/insets.h"
#include "platform/ui/gfx/geometry/point.h"
#include "platform/ui/gfx/geometry/rect.h"
#include "platform/ui/gfx/geometry/size.h"

// Converters of geometry, displays, window edges and colours. Readers want
// an object and read every key by plain read (the prototype chain counts);
// every key is required and the output is written only once all converted.
// All run on the isolate's thread, in its current context.

namespace vireo {

v8::Local<v8::Value> ConvertPointToV8(v8::Isolate* isolate,
                                      const gfx::Point& point);
// Fractions are rounded to the nearest integer (halves away from zero).
bool ConvertV8ToPoint(v8::Isolate* isolate,
                      v8::Local<v8::Value> value,
                      gfx::Point* out);
v8::Local<v8::Value> ConvertPointFToV8(v8::Isolate* isolate,
                                       const gfx::PointF& point);
bool ConvertV8ToPointF(v8::Isolate* isolate,
                       v8::Local<v8::Value> value,
                       gfx::PointF* out);

v8::Local<v8::Value> ConvertSizeToV8(v8::Isolate* isolate,
                                     const gfx::Size& size);
// A dimension below 1 becomes 0.
bool ConvertV8ToSize(v8::Isolate* isolate,
                     v8::Local<v8::Value> value,
                     gfx::Size* out);

v8::Local<v8::Value> ConvertRectToV8(v8::Isolate* isolate,
                                     const gfx::Rect& rect);
// Read as floats; a size that is not positive becomes 0, and the result is
// the smallest integer rectangle enclosing the floating one.
bool ConvertV8ToRect(v8::Isolate* isolate,
                     v8::Local<v8::Value> value,
                     gfx::Rect* out);

bool ConvertV8ToInsets(v8::Isolate* isolate,
                       v8::Local<v8::Value> value,
                       gfx::Insets* out);

v8::Local<v8::Value> ConvertDisplayToV8(v8::Isolate* isolate,
                                        const display::Display& display);

// 0 left, 1 right, 2 top, 3 top-left, 4 top-right, 5 bottom, 6 bottom-left,
// 7 bottom-right; any other value has a fallback name.
v8::Local<v8::Value> ConvertWindowEdgeToV8(v8::Isolate* isolate, int32_t edge);

// A colour text; one that does not parse gives opaque white and still
// converts. Non-strings fail.
bool ConvertV8ToColor(v8::Isolate* isolate,
                      v8::Local<v8::Value> value,
                      uint32_t* out);

}  // namespace vireo

#endif  // SRC_BRIDGE_CONVERTERS_GEOMETRY_CONVERTERS_H_
