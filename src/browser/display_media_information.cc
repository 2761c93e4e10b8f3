#include "src/browser/display_media_information.h"

#include <cmath>

#include "platform/blink/public/common/page/page_zoom.h"
#include "platform/content/public/browser/host_zoom_map.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/render_process_host.h"
#include "platform/content/public/browser/web_contents.h"

namespace vireo {

namespace {

// The engine's surface kinds and cursor modes.
constexpr int32_t kSurfaceMonitor = 0;
constexpr int32_t kSurfaceWindow = 1;
constexpr int32_t kSurfaceBrowser = 2;
constexpr int32_t kCursorNever = 0;
constexpr int32_t kCursorAlways = 1;
constexpr int32_t kCursorMotion = 2;

// 100 times the captured contents' zoom factor; 100 when its frame is gone.
int32_t InitialZoomOf(const content::DesktopMediaID& source) {
  content::RenderFrameHost* frame = content::RenderFrameHost::FromID(
      source.render_process_id, source.render_frame_id);
  content::WebContents* contents =
      frame ? content::WebContents::FromRenderFrameHost(frame) : nullptr;
  if (!contents) {
    return 100;
  }
  // The level the page shows at: temporary, per scheme and host, per host
  // or the default.
  const double level = content::HostZoomMap::GetZoomLevel(contents);
  return static_cast<int32_t>(
      std::lround(100 * blink::ZoomLevelToZoomFactor(level)));
}

}  // namespace

content::DisplayMediaInformation MakeDisplayMediaInformation(
    content::RenderFrameHost* /*capturer*/,
    const content::DesktopMediaID& source) {
  content::DisplayMediaInformation info;
  info.logical_surface = true;
  switch (source.type) {
    case content::DesktopMediaID::TYPE_WEB_CONTENTS:
      info.display_surface = kSurfaceBrowser;
      info.cursor = kCursorMotion;
      info.initial_zoom_level = InitialZoomOf(source);
      // No contents here carries a capture-handle configuration, so none
      // is exposed.
      break;
    case content::DesktopMediaID::TYPE_WINDOW:
    case content::DesktopMediaID::TYPE_SCREEN:
      info.display_surface = source.type == content::DesktopMediaID::TYPE_WINDOW
                                 ? kSurfaceWindow
                                 : kSurfaceMonitor;
      info.cursor = source.window_id != 0 ? kCursorMotion : kCursorAlways;
      break;
    case content::DesktopMediaID::TYPE_NONE:
      info.display_surface = kSurfaceMonitor;
      info.cursor = kCursorNever;
      break;
  }
  return info;
}

}  // namespace vireo
