/*
 * Converts the WebRTC IP handling policy to its text and back through one shared table, so the two
 * directions cannot disagree. Both scan the table in order and fall back to the default policy
 * when nothing matches.
 */
#include "platform/content/public/common/renderer_preferences.h"

#include <array>
#include <utility>

namespace content {
namespace {

constexpr std::array<std::pair<WebRtcIpHandlingPolicy, std::string_view>, 4>
    kPolicyNames{{
        {WebRtcIpHandlingPolicy::kDefault, "default"},
        {WebRtcIpHandlingPolicy::kDefaultPublicAndPrivateInterfaces,
         "default_public_and_private_interfaces"},
        {WebRtcIpHandlingPolicy::kDefaultPublicInterfaceOnly,
         "default_public_interface_only"},
        {WebRtcIpHandlingPolicy::kDisableNonProxiedUdp,
         "disable_non_proxied_udp"},
    }};

}  // namespace

std::string_view WebRtcIpHandlingPolicyToString(WebRtcIpHandlingPolicy policy) {
  for (const auto& [value, name] : kPolicyNames) {
    if (value == policy) {
      return name;
    }
  }
  // Relies on the default policy being the first row, so a value outside the table reads as
  // "default".
  return kPolicyNames[0].second;
}

WebRtcIpHandlingPolicy WebRtcIpHandlingPolicyFromString(std::string_view text) {
  for (const auto& [value, name] : kPolicyNames) {
    if (name == text) {
      return value;
    }
  }
  return WebRtcIpHandlingPolicy::kDefault;
}

}  // namespace content
