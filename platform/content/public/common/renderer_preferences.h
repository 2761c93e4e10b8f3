#ifndef PLATFORM_CONTENT_PUBLIC_COMMON_RENDERER_PREFERENCES_H_
#define PLATFORM_CONTENT_PUBLIC_COMMON_RENDERER_PREFERENCES_H_

#include <optional>
#include <string>

#include "platform/base/time/time.h"

namespace content {

// Per-contents settings of the renderer apart from the web preferences.
// Plain record.
struct RendererPreferences {
  // Dropping a link or file on the page navigates to it.
  bool can_accept_load_drops = true;
  // The Accept-Language list, most preferred first, comma-separated.
  std::string accept_languages;
  // Unset: the renderer's default; zero: the caret does not blink.
  std::optional<base::TimeDelta> caret_blink_interval;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_COMMON_RENDERER_PREFERENCES_H_
