/*
 * Carries the window classes' geometry types between C++ and script: the rectangle and size
 * wrappers hand their inner value to the shared geometry converters and pass on success or
 * failure, while an integer pair becomes a script array here.
 */
#include "src/window/window_converters.h"

#include "src/bridge/converters/geometry_converters.h"

namespace gin {

v8::Local<v8::Value> Converter<vireo::WindowRect>::ToV8(
    v8::Isolate* isolate,
    const vireo::WindowRect& val) {
  return vireo::ConvertRectToV8(isolate, val.rect);
}

bool Converter<vireo::WindowRect>::FromV8(v8::Isolate* isolate,
                                          v8::Local<v8::Value> val,
                                          vireo::WindowRect* out) {
  return vireo::ConvertV8ToRect(isolate, val, &out->rect);
}

bool Converter<vireo::WindowSize>::FromV8(v8::Isolate* isolate,
                                          v8::Local<v8::Value> val,
                                          vireo::WindowSize* out) {
  return vireo::ConvertV8ToSize(isolate, val, &out->size);
}

v8::Local<v8::Value> Converter<vireo::IntegerPair>::ToV8(
    v8::Isolate* isolate,
    const vireo::IntegerPair& val) {
  // The list fixes the order: first 800 and second 600 become [800, 600].
  return ConvertToV8(isolate, std::vector<int32_t>{val.first, val.second});
}

}  // namespace gin
