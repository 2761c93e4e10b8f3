#ifndef SRC_TYPES_IMAGE_NATIVE_IMAGE_CONVERTERS_H_
#define SRC_TYPES_IMAGE_NATIVE_IMAGE_CONVERTERS_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-value.h>

#include "platform/gin/converter.h"
#include "platform/ui/gfx/image.h"
#include "platform/ui/gfx/image_skia.h"

// Converters between images and native-image objects. All run on the
// isolate's thread in its current context.

namespace vireo {

// Null and undefined leave `out` as it was; a path loads its image file
// (false when nothing loads); a native image is copied; else false.
bool ConvertV8ToImage(v8::Isolate* isolate,
                      v8::Local<v8::Value> value,
                      gfx::Image* out);
// A new native-image object.
v8::Local<v8::Value> ConvertImageToV8(v8::Isolate* isolate,
                                      const gfx::Image& image);
// As `ConvertV8ToImage` from an empty image.
bool ConvertV8ToImageSkia(v8::Isolate* isolate,
                          v8::Local<v8::Value> value,
                          gfx::ImageSkia* out);

}  // namespace vireo

namespace gin {

template <>
struct Converter<gfx::Image> {
  static v8::Local<v8::Value> ToV8(v8::Isolate* isolate, const gfx::Image& val);
  static bool FromV8(v8::Isolate* isolate,
                     v8::Local<v8::Value> val,
                     gfx::Image* out);
};

}  // namespace gin

#endif  // SRC_TYPES_IMAGE_NATIVE_IMAGE_CONVERTERS_H_
