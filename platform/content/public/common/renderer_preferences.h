#ifndef PLATFORM_CONTENT_PUBLIC_COMMON_RENDERER_PREFERENCES_H_
#define PLATFORM_CONTENT_PUBLIC_COMMON_RENDERER_PREFERENCES_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/time/time.h"
#include "platform/ui/gfx/font_render_params.h"

namespace content {

enum class WebRtcIpHandlingPolicy {
  kDefault,
  kDefaultPublicAndPrivateInterfaces,
  kDefaultPublicInterfaceOnly,
  kDisableNonProxiedUdp,
};

// The engine's text form of `policy`, and the policy of a text (unknown
// texts are the default).
std::string_view WebRtcIpHandlingPolicyToString(WebRtcIpHandlingPolicy policy);
WebRtcIpHandlingPolicy WebRtcIpHandlingPolicyFromString(std::string_view text);

// Per-contents settings of the renderer apart from the web preferences.
// Plain record.
struct RendererPreferences {
  // Dropping a link or file on the page navigates to it.
  bool can_accept_load_drops = true;
  // The Accept-Language list, most preferred first, comma-separated.
  std::string accept_languages;
  // Unset: the renderer's default; zero: the caret does not blink.
  std::optional<base::TimeDelta> caret_blink_interval;
  // How the page's text is drawn.
  bool should_antialias_text = true;
  bool use_subpixel_positioning = false;
  gfx::FontRenderParams::Hinting hinting =
      gfx::FontRenderParams::Hinting::kMedium;
  bool use_autohinter = false;
  bool use_bitmaps = false;
  gfx::FontRenderParams::SubpixelRendering subpixel_rendering =
      gfx::FontRenderParams::SubpixelRendering::kNone;
  // Which network interfaces WebRTC may gather candidates on, and the UDP
  // ports it may use (0 and 0: any).
  WebRtcIpHandlingPolicy webrtc_ip_handling_policy =
      WebRtcIpHandlingPolicy::kDefault;
  uint16_t webrtc_udp_min_port = 0;
  uint16_t webrtc_udp_max_port = 0;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_COMMON_RENDERER_PREFERENCES_H_
