#ifndef PLATFORM_BASE_PREFS_PROXY_CONFIG_DICTIONARY_H_
#define PLATFORM_BASE_PREFS_PROXY_CONFIG_DICTIONARY_H_

#include <cstdint>
#include <string_view>

#include "platform/base/values.h"

class PrefRegistrySimple;

namespace proxy_config {

namespace prefs {
// The proxy preference: one dictionary of the forms below.
inline constexpr char kProxy[] = "proxy";
}  // namespace prefs

// Registers the proxy preference, by default the system's settings.
void RegisterPrefs(PrefRegistrySimple* registry);

// The five forms of the proxy preference, by the value scripts see.
enum class ProxyMode : int32_t {
  kDirect = 0,
  kAutoDetect = 1,
  kPacScript = 2,
  kFixedServers = 3,
  kSystem = 4,
};

// The mode named by a preference's "mode" text; false for any other text.
bool StringToProxyMode(std::string_view name, ProxyMode* mode);

}  // namespace proxy_config

// The dictionary forms of the proxy preference. Every form has a "mode";
// the others add their own keys.
class ProxyConfigDictionary {
 public:
  static constexpr char kModeKey[] = "mode";
  static constexpr char kPacUrlKey[] = "pac_url";
  static constexpr char kPacMandatoryKey[] = "pac_mandatory";
  static constexpr char kServerKey[] = "server";
  static constexpr char kBypassListKey[] = "bypass_list";

  static constexpr char kDirectMode[] = "direct";
  static constexpr char kAutoDetectMode[] = "auto_detect";
  static constexpr char kPacScriptMode[] = "pac_script";
  static constexpr char kFixedServersMode[] = "fixed_servers";
  static constexpr char kSystemMode[] = "system";

  ProxyConfigDictionary() = delete;

  static base::Value::Dict CreateDirect();
  static base::Value::Dict CreateAutoDetect();
  static base::Value::Dict CreatePacScript(std::string_view pac_url,
                                           bool pac_mandatory);
  static base::Value::Dict CreateFixedServers(std::string_view proxy_server,
                                              std::string_view bypass_list);
  static base::Value::Dict CreateSystem();
};

#endif  // PLATFORM_BASE_PREFS_PROXY_CONFIG_DICTIONARY_H_
