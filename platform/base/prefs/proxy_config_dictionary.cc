/*
 * Builds the dictionary forms of the proxy preference and registers the system form as its
 * default. Each Create method starts from CreateWithMode, so the mode key is present in every
 * form, and StringToProxyMode turns that mode text back into the enum. The texts come from the
 * same constants in both directions, so a new mode needs a constant, an enum value, a table entry
 * and a Create method.
 */
#include "platform/base/prefs/proxy_config_dictionary.h"

#include "platform/base/prefs/pref_registry_simple.h"

namespace proxy_config {

void RegisterPrefs(PrefRegistrySimple* registry) {
  registry->RegisterDictionaryPref(prefs::kProxy,
                                   ProxyConfigDictionary::CreateSystem());
}

// Leaves the output untouched when it returns false, so callers must test the result or set a
// value beforehand.
bool StringToProxyMode(std::string_view name, ProxyMode* mode) {
  static constexpr struct {
    std::string_view name;
    ProxyMode mode;
  } kModes[] = {
      {ProxyConfigDictionary::kDirectMode, ProxyMode::kDirect},
      {ProxyConfigDictionary::kAutoDetectMode, ProxyMode::kAutoDetect},
      {ProxyConfigDictionary::kPacScriptMode, ProxyMode::kPacScript},
      {ProxyConfigDictionary::kFixedServersMode, ProxyMode::kFixedServers},
      {ProxyConfigDictionary::kSystemMode, ProxyMode::kSystem},
  };
  for (const auto& entry : kModes) {
    // The whole text must match, including case: "pac_script" gives kPacScript, "PAC_SCRIPT" gives
    // false.
    if (entry.name == name) {
      *mode = entry.mode;
      return true;
    }
  }
  return false;
}

}  // namespace proxy_config

namespace {

base::Value::Dict CreateWithMode(std::string_view mode) {
  base::Value::Dict dict;
  dict.Set(ProxyConfigDictionary::kModeKey, mode);
  return dict;
}

}  // namespace

base::Value::Dict ProxyConfigDictionary::CreateDirect() {
  return CreateWithMode(kDirectMode);
}

base::Value::Dict ProxyConfigDictionary::CreateAutoDetect() {
  return CreateWithMode(kAutoDetectMode);
}

base::Value::Dict ProxyConfigDictionary::CreatePacScript(
    std::string_view pac_url,
    bool pac_mandatory) {
  base::Value::Dict dict = CreateWithMode(kPacScriptMode);
  dict.Set(kPacUrlKey, pac_url);
  dict.Set(kPacMandatoryKey, pac_mandatory);
  return dict;
}

// Both texts are stored as given, without parsing, and an empty bypass list still gets its key.
base::Value::Dict ProxyConfigDictionary::CreateFixedServers(
    std::string_view proxy_server,
    std::string_view bypass_list) {
  base::Value::Dict dict = CreateWithMode(kFixedServersMode);
  dict.Set(kServerKey, proxy_server);
  dict.Set(kBypassListKey, bypass_list);
  return dict;
}

base::Value::Dict ProxyConfigDictionary::CreateSystem() {
  return CreateWithMode(kSystemMode);
}
