/*
 * Fans a BroadcastChannel message out within one browser context, first to frames whose committed
 * origin serializes to the same text, then to service workers through ServiceWorkerProcessManager.
 * Both entry points take this path and differ in where the origin comes from and which sender is
 * left out. No subscriber list is kept here, so frames are looked up afresh for each message.
 */
#include "platform/content/browser/broadcast_channel_hub.h"

#include <cstdint>

#include "platform/content/browser/render_process_host_impl.h"
#include "platform/content/browser/service_worker_process_manager.h"
#include "platform/content/browser/web_contents_impl.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/network/url/origin.h"

namespace content {

namespace {

// To the documents of `serialized` in `session`, but those of the
// renderer `skip` (which delivers to its own).
void DeliverToDocuments(BrowserContext* session,
                        const std::string& serialized,
                        const std::string& name,
                        const std::string& data,
                        RenderProcessHost* skip) {
  for (WebContents* other : WebContents::GetAllWebContents()) {
    if (other->GetBrowserContext() != session) {
      continue;
    }
    for (RenderFrameHost* frame : other->GetAllFrameHosts()) {
      auto* host = static_cast<RenderFrameHostImpl*>(frame);
      // Tested per frame, not per page, so a sender's subframe or parent in another renderer still
      // gets the message. Opaque origins must go before the text comparison: they all serialize to
      // "null" and would match one another.
      if ((skip && frame->GetProcess() == skip) || !host->process() ||
          frame->GetLastCommittedOrigin().opaque() ||
          frame->GetLastCommittedOrigin().Serialize() != serialized) {
        continue;
      }
      // The length of `name` in bytes marks where the joined text splits: name "news" with data
      // "hi" goes as 4 and "newshi".
      host->process()->DeliverWindowNotice(
          frame->GetRoutingID(), mojom::WindowNotice::kBroadcast,
          static_cast<int32_t>(name.size()), serialized, name + data);
    }
  }
}

}  // namespace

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
  DeliverToDocuments(session, serialized, name, data, sender->GetProcess());
  ServiceWorkerProcessManager::DeliverBroadcast(session, serialized, name,
                                                data);
}

void RelayWorkerBroadcast(BrowserContext* session,
                          const std::string& origin,
                          const std::string& name,
                          const std::string& data,
                          int64_t version_id) {
  // Null skips no renderer, so documents sharing the worker's process are reached from here too.
  DeliverToDocuments(session, origin, name, data, nullptr);
  ServiceWorkerProcessManager::DeliverBroadcast(session, origin, name, data,
                                                version_id);
}

}  // namespace content
