// The page's frames hear of the window and display that show them.
#include "platform/content/browser/web_contents_impl.h"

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
}

void WebContentsImpl::SendPageScreen(RenderFrameHostImpl* host) {
  if (host && host->process()) {
    host->process()->UpdatePageScreen(host->GetRoutingID(), GetPageScreen());
  }
}

}  // namespace content
