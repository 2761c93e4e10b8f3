/*
 * Relays one document's broadcast to frames that share its origin and browser context but run in
 * another process, in its own tab or another. One pass over every web contents and its frames
 * picks the receivers. No list of channels is kept here, so a frame gets the notice whether or not
 * it listens on that name.
 */
#include "platform/content/browser/broadcast_channel_hub.h"

#include <cstdint>

#include "platform/content/browser/render_process_host_impl.h"
#include "platform/content/browser/web_contents_impl.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/network/url/origin.h"

namespace content {

void RelayBroadcast(RenderFrameHost* sender,
                    const std::string& name,
                    const std::string& data) {
  WebContents* contents = WebContents::FromRenderFrameHost(sender);
  const url::Origin origin = sender->GetLastCommittedOrigin();
  if (!contents || origin.opaque()) {
    return;
  }
  const std::string serialized = origin.Serialize();
  BrowserContext* session = contents->GetBrowserContext();
  for (WebContents* other : WebContents::GetAllWebContents()) {
    if (other->GetBrowserContext() != session) {
      continue;
    }
    for (RenderFrameHost* frame : other->GetAllFrameHosts()) {
      auto* host = static_cast<RenderFrameHostImpl*>(frame);
      if (frame->GetProcess() == sender->GetProcess() || !host->process() ||
          frame->GetLastCommittedOrigin().opaque() ||
          frame->GetLastCommittedOrigin().Serialize() != serialized) {
        continue;
      }
      // Name and data travel joined in one string, and the name's length marks the split: "news"
      // and "hi" go out as 4 and "newshi".
      host->process()->DeliverWindowNotice(
          frame->GetRoutingID(), mojom::WindowNotice::kBroadcast,
          static_cast<int32_t>(name.size()), serialized, name + data);
    }
  }
}

}  // namespace content
