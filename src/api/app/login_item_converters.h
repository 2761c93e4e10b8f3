#ifndef SRC_API_APP_LOGIN_ITEM_CONVERTERS_H_
#define SRC_API_APP_LOGIN_ITEM_CONVERTERS_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-value.h>

#include <vector>

#include "platform/gin/converter.h"
#include "src/browser/login_item_options.h"

// Converters of start-at-login settings. In the options reader every key is
// optional: a key that does not read leaves its field as the caller
// prepared it, and the result only says whether the value was an object.
// All run on the isolate's thread in its current context.

namespace vireo {

bool ConvertV8ToLoginItemOptions(v8::Isolate* isolate,
                                 v8::Local<v8::Value> value,
                                 LoginItemOptions* out);
v8::Local<v8::Value> ConvertLoginItemOptionsToV8(v8::Isolate* isolate,
                                                 LoginItemOptions options);
// Empty when an entry cannot be made.
v8::Local<v8::Value> ConvertLoginLaunchEntryListToV8(
    v8::Isolate* isolate,
    const std::vector<LoginLaunchEntry>& entries);
v8::Local<v8::Value> ConvertLoginLaunchEntryToV8(v8::Isolate* isolate,
                                                 LoginLaunchEntry entry);

}  // namespace vireo

namespace gin {

template <>
struct Converter<vireo::LoginItemOptions> {
  static v8::Local<v8::Value> ToV8(v8::Isolate* isolate,
                                   const vireo::LoginItemOptions& val);
  static bool FromV8(v8::Isolate* isolate,
                     v8::Local<v8::Value> val,
                     vireo::LoginItemOptions* out);
};

}  // namespace gin

#endif  // SRC_API_APP_LOGIN_ITEM_CONVERTERS_H_
