#ifndef PLATFORM_CONTENT_PUBLIC_COMMON_RENDERER_PREFERENCES_H_
#define PLATFORM_CONTENT_PUBLIC_COMMON_RENDERER_PREFERENCES_H_

namespace content {

// Per-contents settings of the renderer apart from the web preferences.
// Plain record.
struct RendererPreferences {
  // Dropping a link or file on the page navigates to it.
  bool can_accept_load_drops = true;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_COMMON_RENDERER_PREFERENCES_H_
