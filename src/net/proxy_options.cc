/*
 * Reads the proxy strings from a script's options, settles on one mode and builds the matching
 * preference dictionary. The mode is first inferred from the strings and then replaced by a named
 * one, if given.
 */
#include "src/net/proxy_options.h"

#include <string>
#include <utility>

#include "platform/base/prefs/proxy_config_dictionary.h"

namespace vireo {

namespace names = proxy_option_names;

bool ReadProxyOptions(const ScriptDictionary& options, base::Value::Dict* out) {
  std::string pac_url;
  std::string proxy_rules;
  std::string bypass_rules;
  if (!options.IsEmpty()) {
    options.Get(names::kPacScript, &pac_url);
    options.Get(names::kProxyRules, &proxy_rules);
    options.Get(names::kProxyBypassRules, &bypass_rules);
  }
  // With no options at all this gives fixed servers with empty rules.
  proxy_config::ProxyMode mode = pac_url.empty()
                                     ? proxy_config::ProxyMode::kFixedServers
                                     : proxy_config::ProxyMode::kPacScript;
  // A named mode beats the inferred one: a PAC URL with mode "direct" gives a direct configuration
  // and the URL goes unused. A mode that is present but unreadable fails instead of falling back.
  if (!options.IsEmpty() && options.Has(names::kMode)) {
    std::string mode_name;
    if (!options.Get(names::kMode, &mode_name) ||
        !proxy_config::StringToProxyMode(mode_name, &mode)) {
      return false;
    }
  }
  // `out` is first written here, after the last possible failure.
  switch (mode) {
    case proxy_config::ProxyMode::kDirect:
      *out = ProxyConfigDictionary::CreateDirect();
      break;
    case proxy_config::ProxyMode::kAutoDetect:
      *out = ProxyConfigDictionary::CreateAutoDetect();
      break;
    case proxy_config::ProxyMode::kPacScript:
      *out = ProxyConfigDictionary::CreatePacScript(pac_url,
                                                    /*pac_mandatory=*/true);
      break;
    case proxy_config::ProxyMode::kFixedServers:
      *out =
          ProxyConfigDictionary::CreateFixedServers(proxy_rules, bypass_rules);
      break;
    case proxy_config::ProxyMode::kSystem:
      *out = ProxyConfigDictionary::CreateSystem();
      break;
  }
  return true;
}

}  // namespace vireo
