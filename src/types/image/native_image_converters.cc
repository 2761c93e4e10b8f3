/*
 * Moves images between script values and gfx types. ConvertV8ToImage does the reading, and the
 * other readers are layered on it; writing wraps the image in a new NativeImageWrapper. The gin
 * specialisation at the end forwards to these functions, so both routes behave alike.
 */
#include "src/types/image/native_image_converters.h"

#include <v8-primitive.h>

#include "platform/base/files/file_path.h"
#include "src/bridge/converters/basic_converters.h"
#include "src/bridge/wrapped_object_base.h"
#include "src/types/image/native_image_wrapper.h"

namespace vireo {

bool ConvertV8ToImage(v8::Isolate* isolate,
                      v8::Local<v8::Value> value,
                      gfx::Image* out) {
  if (value->IsNullOrUndefined()) {
    return true;
  }
  base::FilePath path;
  if (value->IsString() && ConvertToFilePath(isolate, value, &path)) {
    // Loading goes through a temporary wrapper. A file that cannot be loaded still gives a
    // wrapper, holding an empty image, hence both checks.
    NativeImageWrapper::Created created =
        NativeImageWrapper::CreateFromPath(isolate, path);
    if (!created.second || created.second->image().IsEmpty()) {
      return false;
    }
    *out = created.second->image();
    return true;
  }
  // The cast is valid only because the unwrap asks for kWrapperInfo, the tag Create attaches to
  // these objects.
  auto* image = static_cast<NativeImageWrapper*>(
      UnwrapWrappedObject(isolate, value, &NativeImageWrapper::kWrapperInfo));
  if (!image) {
    return false;
  }
  *out = image->image();
  return true;
}

v8::Local<v8::Value> ConvertImageToV8(v8::Isolate* isolate,
                                      const gfx::Image& image) {
  NativeImageWrapper::Created created =
      NativeImageWrapper::Create(isolate, image);
  if (created.first.IsEmpty()) {
    return v8::Null(isolate);
  }
  return created.first;
}

bool ConvertV8ToImageSkia(v8::Isolate* isolate,
                          v8::Local<v8::Value> value,
                          gfx::ImageSkia* out) {
  // Starts from an empty image, so null or undefined clears `out` and returns true, whereas
  // ConvertV8ToImage would leave `out` alone.
  gfx::Image image;
  if (!ConvertV8ToImage(isolate, value, &image)) {
    return false;
  }
  *out = image.AsImageSkia();
  return true;
}

}  // namespace vireo

namespace gin {

v8::Local<v8::Value> Converter<gfx::Image>::ToV8(v8::Isolate* isolate,
                                                 const gfx::Image& val) {
  return vireo::ConvertImageToV8(isolate, val);
}

bool Converter<gfx::Image>::FromV8(v8::Isolate* isolate,
                                   v8::Local<v8::Value> val,
                                   gfx::Image* out) {
  return vireo::ConvertV8ToImage(isolate, val, out);
}

}  // namespace gin
