/*
 * Converts sizes and rectangles between gfx types and plain script objects. Reading goes member by
 * member through ReadInt and stops at the first member that is missing or is not a number. The
 * output is assigned after the last one succeeds, so a failed conversion leaves it alone and is
 * reported by the return value.
 */
#include "src/types/image/image_converters.h"

#include <v8-context.h>
#include <v8-object.h>

#include "src/bridge/script_dictionary.h"
#include "src/types/image/native_image_names.h"

namespace gin {
namespace {

// The IsNumber check comes before ConvertFromV8 so that a string such as "5" is refused here,
// whatever the integer converter would do with it.
bool ReadInt(const vireo::ScriptDictionary& dict,
             const char* key,
             int32_t* out) {
  v8::Local<v8::Value> value;
  if (!dict.Has(key) || !dict.GetValue(key, &value) || !value->IsNumber()) {
    return false;
  }
  return ConvertFromV8(dict.isolate(), value, out);
}

}  // namespace

v8::Local<v8::Value> Converter<gfx::Size>::ToV8(v8::Isolate* isolate,
                                                const gfx::Size& val) {
  vireo::ScriptDictionary dict = vireo::ScriptDictionary::CreateEmpty(isolate);
  dict.Set(vireo::native_image_names::kWidthKey, val.width());
  dict.Set(vireo::native_image_names::kHeightKey, val.height());
  return dict.GetHandle();
}

bool Converter<gfx::Size>::FromV8(v8::Isolate* isolate,
                                  v8::Local<v8::Value> val,
                                  gfx::Size* out) {
  if (!val->IsObject()) {
    return false;
  }
  vireo::ScriptDictionary dict(isolate, val.As<v8::Object>());
  int32_t width = 0;
  int32_t height = 0;
  // {width: 3} fails because height is absent; members other than these two are not looked at.
  if (!ReadInt(dict, vireo::native_image_names::kWidthKey, &width) ||
      !ReadInt(dict, vireo::native_image_names::kHeightKey, &height)) {
    return false;
  }
  *out = gfx::Size(width, height);
  return true;
}

bool Converter<gfx::Rect>::FromV8(v8::Isolate* isolate,
                                  v8::Local<v8::Value> val,
                                  gfx::Rect* out) {
  if (!val->IsObject()) {
    return false;
  }
  namespace names = vireo::native_image_names;
  vireo::ScriptDictionary dict(isolate, val.As<v8::Object>());
  int32_t x = 0, y = 0, width = 0, height = 0;
  if (!ReadInt(dict, names::kXKey, &x) || !ReadInt(dict, names::kYKey, &y) ||
      !ReadInt(dict, names::kWidthKey, &width) ||
      !ReadInt(dict, names::kHeightKey, &height)) {
    return false;
  }
  *out = gfx::Rect(x, y, width, height);
  return true;
}

}  // namespace gin
