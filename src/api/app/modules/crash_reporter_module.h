#ifndef SRC_API_APP_MODULES_CRASH_REPORTER_MODULE_H_
#define SRC_API_APP_MODULES_CRASH_REPORTER_MODULE_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-value.h>

#include <map>
#include <string>

#include "platform/gin/converter.h"

namespace vireo {

using StringMap = std::map<std::string, std::string>;

// Fills `out` from the own enumerable properties of the object `value`,
// whose names and values must all be strings. False, with `out` cleared or
// partly filled, for any other value.
bool ConvertToStringMap(v8::Isolate* isolate,
                        v8::Local<v8::Value> value,
                        StringMap* out);

// Registers the crash-reporting module of the browser process.
void RegisterCrashReporterModule();

}  // namespace vireo

namespace gin {

template <>
struct Converter<vireo::StringMap> {
  static bool FromV8(v8::Isolate* isolate,
                     v8::Local<v8::Value> val,
                     vireo::StringMap* out) {
    return vireo::ConvertToStringMap(isolate, val, out);
  }
};

}  // namespace gin

#endif  // SRC_API_APP_MODULES_CRASH_REPORTER_MODULE_H_
