#ifndef SRC_SESSION_SESSION_CONVERTERS_H_
#define SRC_SESSION_SESSION_CONVERTERS_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-value.h>

#include <string_view>
#include <vector>

#include "platform/gin/converter.h"
#include "platform/network/public/mojom/ssl_config.h"
#include "src/common/preload_script.h"

// Converters of the session module's own types. Each runs on the thread of
// the isolate it is given.

namespace vireo {

// An object with a type name, a file path and, optionally, an id (a fresh
// random lower-case UUID when it has none or a non-string one) and the
// relative-path allowance. False when the type or the path is missing or
// does not convert; `out` may then be partly written.
bool ConvertPreloadScript(v8::Isolate* isolate,
                          v8::Local<v8::Value> value,
                          PreloadScript* out);
// The object that registering `script` takes, with the same keys.
v8::Local<v8::Value> ConvertPreloadScriptToV8(v8::Isolate* isolate,
                                              const PreloadScript& script);
// An array of the records in order; empty when one does not convert.
v8::Local<v8::Value> ConvertRecordListToArray(
    v8::Isolate* isolate,
    const std::vector<PreloadScript>& scripts);

// 0 for the first version text, 1 for the second; false for any other.
bool SslVersionFromText(std::string_view text, network::mojom::SSLVersion* out);
// An object with the optional version texts and the optional list of
// disabled cipher suites (low 16 bits of each number), which comes out
// sorted. False for anything else, an unknown version text, or a list
// that is no array of numbers.
bool ConvertToSslConfig(v8::Isolate* isolate,
                        v8::Local<v8::Value> value,
                        network::mojom::SSLConfig* out);

}  // namespace vireo

namespace gin {

template <>
struct Converter<vireo::PreloadScript> {
  static v8::Local<v8::Value> ToV8(v8::Isolate* isolate,
                                   const vireo::PreloadScript& val) {
    return vireo::ConvertPreloadScriptToV8(isolate, val);
  }
  static bool FromV8(v8::Isolate* isolate,
                     v8::Local<v8::Value> val,
                     vireo::PreloadScript* out) {
    return vireo::ConvertPreloadScript(isolate, val, out);
  }
};

template <>
struct Converter<network::mojom::SSLConfigPtr> {
  static bool FromV8(v8::Isolate* isolate,
                     v8::Local<v8::Value> val,
                     network::mojom::SSLConfigPtr* out);
};

}  // namespace gin

#endif  // SRC_SESSION_SESSION_CONVERTERS_H_
