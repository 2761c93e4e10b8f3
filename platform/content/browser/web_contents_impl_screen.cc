// The page's frames hear of the window and display that show them.
#include "platform/content/browser/web_contents_impl.h"
#include "platform/ui/display/display.h"
#include "platform/ui/display/screen.h"

namespace content {

void WebContentsImpl::OnPageScreenChanged() {
  if (!root_ || being_destroyed_) {
    return;
  }
  // The display's scale is the page's device pixel ratio.
  if (GetPageScreen().device_scale_factor != sent_device_scale_factor_) {
    SendPageMedia(root_->current_frame_host());
  }
  for (RenderFrameHost* frame : GetAllFrameHosts()) {
    auto* host = static_cast<RenderFrameHostImpl*>(frame);
    if (host->process() && host->process()->HasFrame(host->GetRoutingID())) {
      SendPageScreen(host);
    }
  }
  // Onto a display of another refresh rate: the page's animation frames
  // follow it.
  const float hertz = PageDisplayHertz();
  if (hertz != sent_display_hertz_) {
    SendPageStateToFrames();
  }
}

float WebContentsImpl::PageDisplayHertz() {
  // The rate of the display that shows most of the page's window.
  sent_display_hertz_ = display::Screen::GetScreen()
                            ->GetDisplayMatching(GetPageScreen().window_bounds)
                            .display_frequency();
  return sent_display_hertz_;
}

void WebContentsImpl::SendPageScreen(RenderFrameHostImpl* host) {
  if (host && host->process()) {
    host->process()->UpdatePageScreen(host->GetRoutingID(), GetPageScreen());
  }
}

}  // namespace content
