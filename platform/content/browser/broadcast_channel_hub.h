#ifndef PLATFORM_CONTENT_BROWSER_BROADCAST_CHANNEL_HUB_H_
#define PLATFORM_CONTENT_BROWSER_BROADCAST_CHANNEL_HUB_H_

#include <cstdint>
#include <string>

namespace content {

class BrowserContext;
class RenderFrameHost;

// Hands a BroadcastChannel message that `sender`'s document posted on the
// channel `name` to the documents of the same origin in the same session
// (browser context) in other renderers; the sender's renderer delivers to
// its own frames. The origin is the one the browser committed for the
// sender, never the renderer's word; an opaque one reaches no other.
void RelayBroadcast(RenderFrameHost* sender,
                    const std::string& name,
                    const std::string& data);

// The same for a service worker `version_id` of `origin` (serialized, as
// the browser registered it) in `session`: every document of the origin
// there, in any renderer, and the origin's other service workers.
void RelayWorkerBroadcast(BrowserContext* session,
                          const std::string& origin,
                          const std::string& name,
                          const std::string& data,
                          int64_t version_id);

}  // namespace content

#endif  // PLATFORM_CONTENT_BROWSER_BROADCAST_CHANNEL_HUB_H_
