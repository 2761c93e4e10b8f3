#ifndef SRC_NET_PROXY_OPTIONS_H_
#define SRC_NET_PROXY_OPTIONS_H_

#include "platform/base/values.h"
#include "src/bridge/script_dictionary.h"

namespace vireo {

namespace proxy_option_names {
inline constexpr char kPacScript[] = "pacScript";
inline constexpr char kProxyRules[] = "proxyRules";
inline constexpr char kProxyBypassRules[] = "proxyBypassRules";
inline constexpr char kMode[] = "mode";
inline constexpr char kUnknownModeError[] =
    "Unknown proxy mode; expected direct, auto_detect, pac_script, "
    "fixed_servers or system";
static_assert(std::string_view(kPacScript).size() == 9 &&
              std::string_view(kProxyRules).size() == 10 &&
              std::string_view(kProxyBypassRules).size() == 16 &&
              std::string_view(kMode).size() == 4 &&
              std::string_view(kUnknownModeError).size() == 85);
}  // namespace proxy_option_names

// The proxy configuration dictionary a script's proxy options ask for:
// the mode named (PAC script when a PAC URL is given, else fixed servers),
// a PAC script marked mandatory. An empty `options` reads as none. False,
// with `out` untouched, for a mode the engine does not name.
bool ReadProxyOptions(const ScriptDictionary& options, base::Value::Dict* out);

}  // namespace vireo

#endif  // SRC_NET_PROXY_OPTIONS_H_
