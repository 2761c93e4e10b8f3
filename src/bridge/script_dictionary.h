#ifndef SRC_BRIDGE_SCRIPT_DICTIONARY_H_
#define SRC_BRIDGE_SCRIPT_DICTIONARY_H_

#include <v8-context.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>

#include <optional>
#include <string_view>

#include "platform/gin/arguments.h"
#include "platform/gin/converter.h"
#include "src/bridge/module_binding.h"

namespace vireo {

// A script object seen as a dictionary, for reading and writing options. A
// stack object on the isolate's thread; reads and writes use the current
// context.
class ScriptDictionary {
 public:
  // An empty dictionary: every read fails, every write is refused.
  explicit ScriptDictionary(v8::Isolate* isolate);
  ScriptDictionary(v8::Isolate* isolate, v8::Local<v8::Object> object);
  // A new empty script object.
  static ScriptDictionary CreateEmpty(v8::Isolate* isolate);

  v8::Isolate* isolate() const { return isolate_; }
  v8::Local<v8::Object> GetHandle() const { return object_; }
  bool IsEmpty() const { return object_.IsEmpty(); }

  // True when the object has `key` (own or inherited) and its value
  // converts; otherwise `out` is left as it was.
  template <typename T>
  bool Get(std::string_view key, T* out) const {
    v8::Local<v8::Value> val;
    if (!Has(key) || !GetValue(key, &val)) {
      return false;
    }
    return gin::ConvertFromV8(isolate_, val, out);
  }

  // Fetches `key` directly: an absent key reads as undefined, which most
  // conversions refuse.
  template <typename T>
  bool GetWithoutCheck(std::string_view key, T* out) const {
    v8::Local<v8::Value> val;
    if (!GetValue(key, &val)) {
      return false;
    }
    return gin::ConvertFromV8(isolate_, val, out);
  }

  template <typename T>
  bool Set(std::string_view key, const T& val) {
    return SetValue(key, gin::ConvertToV8(isolate_, val));
  }

  // A bound native function under `key`; see `SetExportMethod`.
  template <typename Function>
  bool SetMethod(std::string_view key, Function function) {
    return !IsEmpty() &&
           SetExportMethod(isolate_, object_, key, std::move(function));
  }

  // Own or inherited.
  bool Has(std::string_view key) const;
  bool GetValue(std::string_view key, v8::Local<v8::Value>* out) const;
  bool SetValue(std::string_view key, v8::Local<v8::Value> val);

 private:
  v8::Isolate* isolate_;
  v8::Local<v8::Object> object_;
};

// Reads a trailing optional options argument of a bound method: an object
// becomes the dictionary, anything else is consumed and ignored, and with no
// argument left (or for a property access) the cursor's out-of-arguments
// flag is set. Never fails the call.
bool ReadOptionalNextArgument(gin::Arguments* args,
                              std::optional<ScriptDictionary>* out);

}  // namespace vireo

namespace gin {

// Any object converts; other values do not.
template <>
struct Converter<vireo::ScriptDictionary> {
  static v8::Local<v8::Value> ToV8(v8::Isolate* isolate,
                                   const vireo::ScriptDictionary& val);
  static bool FromV8(v8::Isolate* isolate,
                     v8::Local<v8::Value> val,
                     vireo::ScriptDictionary* out);
};

}  // namespace gin

#endif  // SRC_BRIDGE_SCRIPT_DICTIONARY_H_
