/*
 * Reads the optional request headers from a download's script options into a sorted map of
 * strings. ReadDownloadHeaders decides whether headers were given at all and raises the error,
 * while ConvertToStringMap checks and copies the entries.
 */
#include "src/session/download_requests.h"

#include <v8-container.h>
#include <v8-object.h>

#include <utility>

#include "platform/gin/converter.h"
#include "src/bridge/js_error_raiser.h"
#include "src/bridge/script_dictionary.h"
#include "src/session/download_names.h"

namespace vireo {

namespace names = download_names;

namespace {

// Every own enumerable property, each value a string; ordered by name.
bool ConvertToStringMap(v8::Isolate* isolate,
                        v8::Local<v8::Value> value,
                        std::map<std::string, std::string>* out) {
  if (!value->IsObject()) {
    return false;
  }
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> object = value.As<v8::Object>();
  v8::Local<v8::Array> keys;
  // Listing the keys can run script, for instance in a proxy, and so can fail.
  if (!object->GetOwnPropertyNames(context).ToLocal(&keys)) {
    return false;
  }
  // Entries collect in a local map, so a failure halfway leaves the caller's map untouched.
  std::map<std::string, std::string> result;
  for (uint32_t i = 0; i < keys->Length(); ++i) {
    v8::Local<v8::Value> key;
    v8::Local<v8::Value> entry;
    std::string name;
    std::string text;
    // Reading a property may call a getter that throws. Values are not coerced: a number such as 5
    // fails the whole conversion.
    if (!keys->Get(context, i).ToLocal(&key) ||
        !object->Get(context, key).ToLocal(&entry) || !entry->IsString() ||
        !gin::ConvertFromV8(isolate, key, &name) ||
        !gin::ConvertFromV8(isolate, entry, &text)) {
      return false;
    }
    result[name] = text;
  }
  *out = std::move(result);
  return true;
}

}  // namespace

bool ReadDownloadHeaders(v8::Isolate* isolate,
                         v8::Local<v8::Value> options,
                         std::map<std::string, std::string>* out) {
  // Options that are no object count as no headers, and `out` keeps its content.
  if (options.IsEmpty() || !options->IsObject()) {
    return true;
  }
  ScriptDictionary dictionary(isolate, options.As<v8::Object>());
  v8::Local<v8::Value> headers;
  if (dictionary.Has(names::kHeadersKey) &&
      (!dictionary.GetValue(names::kHeadersKey, &headers) ||
       !ConvertToStringMap(isolate, headers, out))) {
    JsErrorRaiser(isolate).RaiseTypeError(names::kHeadersError);
    return false;
  }
  return true;
}

}  // namespace vireo
