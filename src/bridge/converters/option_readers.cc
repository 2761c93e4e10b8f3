/*
 * Reads one named option from a script object into a native value. The typed readers all go
 * through `DictionaryGetValue`, which assigns its output only after the lookup and the read have
 * both succeeded.
 */
#include "src/bridge/converters/option_readers.h"

#include "platform/gin/converter.h"

namespace vireo {

bool DictionaryGetValue(const ScriptDictionary& options,
                        std::string_view key,
                        v8::Local<v8::Value>* out) {
  v8::Local<v8::Value> value;
  if (!options.Has(key) || !options.GetValue(key, &value)) {
    return false;
  }
  *out = value;
  return true;
}

bool DictionaryGetBool(const ScriptDictionary& options,
                       std::string_view key,
                       bool* out) {
  v8::Local<v8::Value> value;
  if (!DictionaryGetValue(options, key, &value)) {
    return false;
  }
  *out = value->BooleanValue(options.isolate());
  return true;
}

bool DictionaryGetString16(const ScriptDictionary& options,
                           std::string_view key,
                           std::u16string* out) {
  v8::Local<v8::Value> value;
  if (!DictionaryGetValue(options, key, &value) || !value->IsString()) {
    return false;
  }
  return gin::ConvertFromV8(options.isolate(), value, out);
}

}  // namespace vireo
