/*
 * Gives renderer scripts a module of three functions over the process's crash keys. Registration
 * hands over a static record; when the module is initialised, FillCrashKeyExports puts the
 * functions on its exports object. Each call goes straight to the shared crash-key helpers, so
 * nothing is cached here.
 */
#include "src/renderer/renderer_crash_keys.h"

#include <node.h>
#include <v8-context.h>
#include <v8-isolate.h>
#include <v8-object.h>

#include <map>
#include <string>

#include "platform/gin/converter.h"
#include "src/bridge/module_binding.h"
#include "src/bridge/node_helpers.h"
#include "src/common/crash_keys.h"
#include "src/renderer/renderer_names.h"

namespace vireo {
namespace {

void AddCrashKey(v8::Isolate* isolate,
                 const std::string& key,
                 const std::string& value) {
  // A name as long as the limit is already refused, so the longest accepted one is a byte shorter
  // than kMaxCrashKeyNameLength. The script gets a warning, not an exception, and no key is
  // stored.
  if (key.size() >= kMaxCrashKeyNameLength) {
    // A script's mistake: told where the script hears it, not only logged.
    EmitProcessWarning(isolate,
                       renderer_names::kCrashKeyTooLongWarning + key + "'",
                       renderer_names::kCrashKeyWarningType);
    return;
  }
  PutCrashKeyValue(key, value);
}

void RemoveCrashKey(const std::string& key) {
  ClearCrashKeyValue(key);
}

v8::Local<v8::Value> ListCrashKeys(v8::Isolate* isolate) {
  std::map<std::string, std::string> values;
  GetCrashKeyValues(&values);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> result = v8::Object::New(isolate);
  for (const auto& [key, value] : values) {
    // Defining an own data property keeps a key such as __proto__ plain data, where an ordinary
    // set would run the inherited setter. One failure abandons the whole listing, so no partial
    // object is returned.
    if (!result
             ->CreateDataProperty(context, gin::StringToV8(isolate, key),
                                  gin::StringToV8(isolate, value))
             .FromMaybe(false)) {
      return {};
    }
  }
  return result;
}

void FillCrashKeyExports(v8::Isolate* isolate,
                         v8::Local<v8::Context> /*context*/,
                         v8::Local<v8::Object> exports) {
  SetExportMethod(isolate, exports, renderer_names::kAddCrashKeyMethod,
                  &AddCrashKey);
  SetExportMethod(isolate, exports, renderer_names::kRemoveCrashKeyMethod,
                  &RemoveCrashKey);
  SetExportMethod(isolate, exports, renderer_names::kListCrashKeysMethod,
                  &ListCrashKeys);
}

node::node_module g_crash_key_record =
    VIREO_MODULE_BINDING_RECORD(renderer_names::kCrashKeyModule,
                                InitializeModuleBinding<&FillCrashKeyExports>);

}  // namespace

void RegisterRendererCrashKeyModule() {
  RegisterModuleBinding(&g_crash_key_record);
}

}  // namespace vireo
