/*
 * Reads and writes properties of a script object by string key, turning V8's Maybe results into
 * plain bools. An empty object handle makes each access return false without touching V8. The
 * typed templates of the class go through `GetValue` and `SetValue` here, and the gin converter
 * lets bound methods take and return the type.
 */
#include "src/bridge/script_dictionary.h"

#include <v8-primitive.h>

namespace vireo {

ScriptDictionary::ScriptDictionary(v8::Isolate* isolate) : isolate_(isolate) {}

ScriptDictionary::ScriptDictionary(v8::Isolate* isolate,
                                   v8::Local<v8::Object> object)
    : isolate_(isolate), object_(object) {}

// static
ScriptDictionary ScriptDictionary::CreateEmpty(v8::Isolate* isolate) {
  return ScriptDictionary(isolate, v8::Object::New(isolate));
}

bool ScriptDictionary::Has(std::string_view key) const {
  if (IsEmpty()) {
    return false;
  }
  // A throwing proxy trap gives Nothing, which counts as absent.
  return object_
      ->Has(isolate_->GetCurrentContext(), gin::StringToV8(isolate_, key))
      .FromMaybe(false);
}

bool ScriptDictionary::GetValue(std::string_view key,
                                v8::Local<v8::Value>* out) const {
  if (IsEmpty()) {
    return false;
  }
  // Fails when the lookup throws; a missing key succeeds and yields undefined.
  return object_
      ->Get(isolate_->GetCurrentContext(), gin::StringToV8(isolate_, key))
      .ToLocal(out);
}

bool ScriptDictionary::SetValue(std::string_view key,
                                v8::Local<v8::Value> val) {
  if (IsEmpty() || val.IsEmpty()) {
    return false;
  }
  return object_
      ->Set(isolate_->GetCurrentContext(), gin::StringToV8(isolate_, key), val)
      .FromMaybe(false);
}

bool ReadOptionalNextArgument(gin::Arguments* args,
                              std::optional<ScriptDictionary>* out) {
  out->reset();
  // With `next()` at 1 and `Length()` 1, say, the arguments are used up.
  if (args->is_for_property() || args->next() >= args->Length()) {
    args->set_insufficient_arguments();
    return true;
  }
  v8::Local<v8::Value> value;
  args->GetNext(&value);
  ScriptDictionary options(args->isolate());
  if (gin::ConvertFromV8(args->isolate(), value, &options)) {
    out->emplace(options);
  }
  return true;
}

}  // namespace vireo

namespace gin {

v8::Local<v8::Value> Converter<vireo::ScriptDictionary>::ToV8(
    v8::Isolate* isolate,
    const vireo::ScriptDictionary& val) {
  // An empty handle is no script value, so script sees undefined instead.
  if (val.IsEmpty()) {
    return v8::Undefined(isolate);
  }
  return val.GetHandle();
}

bool Converter<vireo::ScriptDictionary>::FromV8(v8::Isolate* isolate,
                                                v8::Local<v8::Value> val,
                                                vireo::ScriptDictionary* out) {
  // Arrays and functions pass this test, while null and undefined do not.
  if (!val->IsObject()) {
    return false;
  }
  *out = vireo::ScriptDictionary(isolate, val.As<v8::Object>());
  return true;
}

}  // namespace gin
