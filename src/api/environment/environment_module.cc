/*
 * Reads, tests and sets environment variables for script. Reading and testing share one lookup, so
 * they agree on what counts as set: a value must be neither empty nor too long, and a second
 * spelling of the name is tried when the first finds nothing. Setting uses the name exactly as
 * given.
 */
#include "src/api/environment/environment_module.h"

#include <node.h>
#include <v8.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/base/environment.h"
#include "platform/base/strings/string_util.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/gin/converter.h"
#include "src/api/environment/environment_names.h"
#include "src/bridge/module_binding.h"

namespace vireo {
namespace {

namespace names = environment_names;

// The system's environment read: a buffer of this many UTF-16 units, of
// which a value of 1 up to one less than that counts.
constexpr size_t kValueBufferUnits = 32767;

std::optional<std::string> ReadOnce(base::Environment* environment,
                                    const std::string& name) {
  std::string value;
  if (!environment->GetVar(name, &value)) {
    return std::nullopt;
  }
  // The length is measured in UTF-16 units, not in the bytes of the UTF-8 value: a character of 4
  // bytes may count as 2 units. A value of 32766 units is returned, while one of 32767 is treated
  // as unset, and so is an empty one.
  size_t units = base::UTF8ToUTF16(value).size();
  if (units == 0 || units >= kValueBufferUnits) {
    return std::nullopt;
  }
  return value;
}

// An unset name is tried again in the other letter case of its first
// letter's kind, as the system's read does.
std::optional<std::string> ReadVariable(const std::string& name) {
  std::unique_ptr<base::Environment> environment = base::Environment::Create();
  std::optional<std::string> value = ReadOnce(environment.get(), name);
  // An empty name has no first letter to look at, so it must leave before name[0] is used. A value
  // refused for its length also goes on to the second try.
  if (value || name.empty()) {
    return value;
  }
  // The first letter picks the direction, but the whole name is converted: "path" is retried as
  // "PATH", and "Path" as "path". A name that starts with another character, such as "_x", gets no
  // second try.
  if (name[0] >= 'a' && name[0] <= 'z') {
    return ReadOnce(environment.get(), base::ToUpperASCII(name));
  }
  if (name[0] >= 'A' && name[0] <= 'Z') {
    return ReadOnce(environment.get(), base::ToLowerASCII(name));
  }
  return std::nullopt;
}

v8::Local<v8::Value> ReadEnvironmentValue(v8::Isolate* isolate,
                                          std::string name) {
  std::optional<std::string> value = ReadVariable(name);
  if (!value) {
    // Null, not an empty string, tells script that the variable is unset.
    return v8::Null(isolate);
  }
  return gin::StringToV8(isolate, *value);
}

bool HasEnvironmentValue(std::string name) {
  return ReadVariable(name).has_value();
}

// Returns whether the system accepted the change.
bool WriteEnvironmentValue(std::string name, std::string value) {
  return base::Environment::Create()->SetVar(name, value);
}

void FillEnvironmentExports(v8::Isolate* isolate,
                            v8::Local<v8::Context> /*context*/,
                            v8::Local<v8::Object> exports) {
  SetExportMethod(isolate, exports, names::kGetVar, &ReadEnvironmentValue);
  SetExportMethod(isolate, exports, names::kHasVar, &HasEnvironmentValue);
  SetExportMethod(isolate, exports, names::kSetVar, &WriteEnvironmentValue);
}

node::node_module g_environment_module = VIREO_MODULE_BINDING_RECORD(
    environment_names::kEnvironmentModule,
    InitializeModuleBinding<&FillEnvironmentExports>);

}  // namespace

void RegisterEnvironmentModule() {
  RegisterModuleBinding(&g_environment_module);
}

}  // namespace vireo
