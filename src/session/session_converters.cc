/*
 * Converts preload script records and TLS settings between script objects and native structs.
 * Reading checks a value field by field and returns false at the first one it can't accept,
 * without throwing an error of its own, so the caller decides what to report. Writing goes the
 * other way for preload records only and gives an empty handle on failure. The TLS reader builds a
 * whole config before it touches its output, and the gin converter at the end wraps it for use in
 * argument lists and dictionaries.
 */
#include "src/session/session_converters.h"

#include <v8-array-buffer.h>
#include <v8-container.h>
#include <v8-context.h>
#include <v8-object.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>

#include "platform/base/uuid.h"
#include "src/bridge/converters/basic_converters.h"
#include "src/bridge/script_dictionary.h"
#include "src/session/session_names.h"

namespace vireo {

namespace names = session_names;

namespace {

// Sorted by name for reading, and by value for writing.
constexpr std::pair<std::string_view, PreloadScriptType> kTypesByName[] = {
    {names::kFramePreloadType, PreloadScriptType::kFrame},
    {names::kServiceWorkerPreloadType, PreloadScriptType::kServiceWorker},
};
constexpr std::pair<PreloadScriptType, std::string_view> kNamesByType[] = {
    {PreloadScriptType::kFrame, names::kFramePreloadType},
    {PreloadScriptType::kServiceWorker, names::kServiceWorkerPreloadType},
};
// FindType's binary search needs this order. Renaming a type so that the order flips stops the
// build instead of breaking lookups.
static_assert(std::string_view(names::kFramePreloadType) <
              std::string_view(names::kServiceWorkerPreloadType));

// Exact, case-sensitive lookup in a table sorted by name.
const std::pair<std::string_view, PreloadScriptType>* FindType(
    std::string_view name) {
  auto it = std::lower_bound(std::begin(kTypesByName), std::end(kTypesByName),
                             name, [](const auto& entry, std::string_view key) {
                               return entry.first < key;
                             });
  // lower_bound gives the first entry not less than the name, which for an unknown name is a
  // neighbour or the end. The equality test turns both cases into null.
  return it != std::end(kTypesByName) && it->first == name ? it : nullptr;
}

// The 16-bit cipher-suite numbers of an array.
bool ConvertToCipherSuiteList(v8::Isolate* isolate,
                              v8::Local<v8::Value> value,
                              std::vector<uint16_t>* out) {
  if (!value->IsArray()) {
    return false;
  }
  v8::Local<v8::Array> array = value.As<v8::Array>();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // Filled apart from the output, so a bad element halfway leaves the caller's list untouched.
  std::vector<uint16_t> suites;
  for (uint32_t i = 0; i < array->Length(); ++i) {
    v8::Local<v8::Value> element;
    uint32_t number = 0;
    // The type is tested first because Uint32Value would also coerce strings and objects. One
    // element that isn't a number fails the whole list.
    if (!array->Get(context, i).ToLocal(&element) || !element->IsNumber() ||
        !element->Uint32Value(context).To(&number)) {
      return false;
    }
    // Only the low 16 bits are kept: 4865 stays 4865, and 70401, which is 65536 more, also becomes
    // 4865.
    suites.push_back(static_cast<uint16_t>(number & 0xFFFF));
  }
  *out = std::move(suites);
  return true;
}

// Returns false only for a string that names no known version. When the key is absent the output
// keeps its value, so the caller's default stands.
bool ReadVersion(const ScriptDictionary& dict,
                 std::string_view key,
                 network::mojom::SSLVersion* out) {
  v8::Local<v8::Value> value;
  if (!dict.Get(key, &value) || !value->IsString()) {
    // A value that is no string counts as absent.
    return true;
  }
  std::string text;
  return gin::ConvertFromV8(dict.isolate(), value, &text) &&
         SslVersionFromText(text, out);
}

}  // namespace

// Reads one record: type and file path are required, the id and the relative-path flag are
// optional. Fields are written as they are read, so after a false return the output may be half
// filled and must not be used.
bool ConvertPreloadScript(v8::Isolate* isolate,
                          v8::Local<v8::Value> value,
                          PreloadScript* out) {
  ScriptDictionary dict(isolate);
  if (!ConvertToDictionary(isolate, value, &dict)) {
    return false;
  }
  std::string type_name;
  if (!dict.Get(names::kPreloadTypeKey, &type_name)) {
    return false;
  }
  const auto* type = FindType(type_name);
  if (!type) {
    return false;
  }
  out->type = type->second;
  v8::Local<v8::Value> path;
  // Null is refused here, before the path conversion gets to see it.
  if (!dict.Get(names::kPreloadFilePathKey, &path) || path->IsNull() ||
      !ConvertToFilePath(isolate, path, &out->file_path)) {
    return false;
  }
  v8::Local<v8::Value> id;
  if (!dict.Get(names::kPreloadIdKey, &id) || !id->IsString() ||
      !gin::ConvertFromV8(isolate, id, &out->id)) {
    // A missing or non-string id isn't an error. The record gets a random UUID, so it can still be
    // told apart from others and be referred to later.
    out->id = base::Uuid::GenerateRandomV4().AsLowercaseString();
  }
  bool allow_relative = false;
  // When the flag is absent the output keeps the value it came with.
  if (dict.Get(names::kPreloadAllowRelativeKey, &allow_relative)) {
    out->allow_relative_path = allow_relative;
  }
  return true;
}

// Writes the same four keys that ConvertPreloadScript reads, so a record can go to script and come
// back with its id intact.
v8::Local<v8::Value> ConvertPreloadScriptToV8(v8::Isolate* isolate,
                                              const PreloadScript& script) {
  ScriptDictionary dict = ScriptDictionary::CreateEmpty(isolate);
  std::string_view type_name;
  for (const auto& [type, name] : kNamesByType) {
    if (type == script.type) {
      type_name = name;
    }
  }
  if (!dict.Set(names::kPreloadTypeKey, std::string(type_name)) ||
      !dict.Set(names::kPreloadFilePathKey, script.file_path) ||
      !dict.Set(names::kPreloadIdKey, script.id) ||
      !dict.Set(names::kPreloadAllowRelativeKey, script.allow_relative_path)) {
    return {};
  }
  return dict.GetHandle();
}

// Keeps the order of the records. One record that fails to convert gives an empty handle for the
// whole list, never an array with holes.
v8::Local<v8::Value> ConvertRecordListToArray(
    v8::Isolate* isolate,
    const std::vector<PreloadScript>& scripts) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> array =
      v8::Array::New(isolate, static_cast<int>(scripts.size()));
  for (size_t i = 0; i < scripts.size(); ++i) {
    v8::Local<v8::Value> element =
        ConvertPreloadScriptToV8(isolate, scripts[i]);
    if (element.IsEmpty() ||
        !array->Set(context, static_cast<uint32_t>(i), element)
             .FromMaybe(false)) {
      return {};
    }
  }
  return array;
}

// Matches the two version names exactly, with no trimming or change of case. For other text the
// output is left alone.
bool SslVersionFromText(std::string_view text,
                        network::mojom::SSLVersion* out) {
  if (text == names::kTls12) {
    *out = network::mojom::SSLVersion::kTLS12;
    return true;
  }
  if (text == names::kTls13) {
    *out = network::mojom::SSLVersion::kTLS13;
    return true;
  }
  return false;
}

bool ConvertToSslConfig(v8::Isolate* isolate,
                        v8::Local<v8::Value> value,
                        network::mojom::SSLConfig* out) {
  ScriptDictionary dict(isolate);
  if (!ConvertToDictionary(isolate, value, &dict)) {
    return false;
  }
  // Starts from the struct's defaults, which remain for each key that script leaves out.
  network::mojom::SSLConfig config;
  if (!ReadVersion(dict, names::kSslMinVersionKey, &config.version_min) ||
      !ReadVersion(dict, names::kSslMaxVersionKey, &config.version_max)) {
    return false;
  }
  v8::Local<v8::Value> suites;
  // An absent list is fine, but a value that is present and isn't an array of numbers fails the
  // whole config.
  if (dict.Get(names::kSslDisabledCipherSuitesKey, &suites) &&
      !ConvertToCipherSuiteList(isolate, suites,
                                &config.disabled_cipher_suites)) {
    return false;
  }
  // The result doesn't depend on the order script used. Duplicates are kept.
  std::sort(config.disabled_cipher_suites.begin(),
            config.disabled_cipher_suites.end());
  *out = std::move(config);
  return true;
}

}  // namespace vireo

namespace gin {

// Lets gin read a TLS config like a built-in type. The caller's pointer is replaced only on
// success, so a failed conversion leaves the earlier config in place.
bool Converter<network::mojom::SSLConfigPtr>::FromV8(
    v8::Isolate* isolate,
    v8::Local<v8::Value> val,
    network::mojom::SSLConfigPtr* out) {
  auto config = std::make_unique<network::mojom::SSLConfig>();
  if (!vireo::ConvertToSslConfig(isolate, val, config.get())) {
    return false;
  }
  *out = std::move(config);
  return true;
}

}  // namespace gin
