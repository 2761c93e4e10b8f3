#ifndef PLATFORM_CONTENT_PUBLIC_COMMON_WEB_PREFERENCES_H_
#define PLATFORM_CONTENT_PUBLIC_COMMON_WEB_PREFERENCES_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/content/public/common/font_family_preferences.h"

namespace content {

// The engine's values of `WebPreferences::preferred_color_scheme`.
enum class PreferredColorScheme : int32_t { kDark = 0, kLight = 1 };

// How images animate.
enum class ImageAnimationPolicy : int32_t {
  kAllowed = 0,
  kAnimateOnce = 1,
  kNoAnimation = 2,
};

// When media may start playing by itself.
enum class AutoplayPolicy : int32_t {
  kNoUserGestureRequired = 0,
  kUserGestureRequired = 1,
  kDocumentUserActivationRequired = 2,
};

// Which compiled script code the renderer caches.
enum class V8CacheOptions : int32_t {
  kDefault = 0,
  kNone = 1,
  kCode = 2,
  kFullCodeWithoutHeatCheck = 3,
};

// The settings a page runs with, computed by the browser for each page and
// handed to its renderer, with its per-script font families. Plain record;
// the defaults are the engine's own.
struct WebPreferences : FontFamilyPreferences {
  bool javascript_enabled = true;
  bool web_security_enabled = true;
  bool loads_images_automatically = true;
  ImageAnimationPolicy animation_policy = ImageAnimationPolicy::kAllowed;
  bool text_areas_are_resizable = true;
  AutoplayPolicy autoplay_policy = AutoplayPolicy::kNoUserGestureRequired;
  bool dom_paste_enabled = false;
  bool javascript_can_access_clipboard = false;
  bool allow_running_insecure_content = false;
  bool hyperlink_auditing_enabled = true;
  bool allow_file_access_from_file_urls = false;
  bool allow_universal_access_from_file_urls = false;
  bool webgl1_enabled = true;
  bool webgl2_enabled = true;
  bool spatial_navigation_enabled = false;
  float default_minimum_page_scale_factor = 1.0f;
  float default_maximum_page_scale_factor = 4.0f;
  bool in_forced_colors = false;
  PreferredColorScheme preferred_color_scheme = PreferredColorScheme::kLight;
  int32_t default_font_size = 16;
  int32_t default_fixed_font_size = 13;
  int32_t minimum_font_size = 0;
  std::string default_encoding = "ISO-8859-1";
  V8CacheOptions v8_cache_options = V8CacheOptions::kDefault;
  // The embedder's own switches, by name, in the order it wrote them; the
  // renderer reads them back by name.
  std::vector<std::pair<std::string, bool>> embedder_fields;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_COMMON_WEB_PREFERENCES_H_
