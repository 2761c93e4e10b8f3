#ifndef PLATFORM_CONTENT_PUBLIC_COMMON_WEB_PREFERENCES_H_
#define PLATFORM_CONTENT_PUBLIC_COMMON_WEB_PREFERENCES_H_

#include <cstdint>

#include "platform/content/public/common/font_family_preferences.h"

namespace content {

// The engine's values of `WebPreferences::preferred_color_scheme`.
enum class PreferredColorScheme : int32_t { kDark = 0, kLight = 1 };

// The settings a page runs with, computed by the browser for each page and
// handed to its renderer, with its per-script font families. Plain record;
// the defaults are the engine's own.
struct WebPreferences : FontFamilyPreferences {
  bool javascript_enabled = true;
  bool web_security_enabled = true;
  bool loads_images_automatically = true;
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
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_COMMON_WEB_PREFERENCES_H_
