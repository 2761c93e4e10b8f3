#ifndef SRC_SESSION_FRAME_NETWORK_HINTS_HANDLER_H_
#define SRC_SESSION_FRAME_NETWORK_HINTS_HANDLER_H_

#include <cstdint>
#include <vector>

#include "platform/blink/public/common/network_hints/network_hints_ipc.h"
#include "platform/mojo/bindings/pending.h"
#include "src/net/frame_pair_record.h"

namespace content {
class BrowserContext;
class RenderFrameHost;
}  // namespace content

namespace vireo {

// The network hints of one renderer frame: its DNS prefetches warm the
// resolver, and its preconnect hints, which open no connection, become the
// preconnect event of the session of the frame's browser context. Owned by
// its pipe: deleted when the renderer closes it. UI thread.
class FrameNetworkHintsHandler : public FramePairRecord,
                                 public blink::mojom::NetworkHintsHandler {
 public:
  // `browser_context` is not owned: the runtime's contexts live until the
  // main loop has ended, so no hint arrives after theirs. The session is
  // looked up at each hint, so a context without one, or whose session
  // went, is harmless.
  FrameNetworkHintsHandler(int32_t render_process_id,
                           int32_t render_frame_id,
                           content::BrowserContext* browser_context);
  ~FrameNetworkHintsHandler() override;

  // blink::mojom::NetworkHintsHandler:
  void PrefetchDNS(const std::vector<url::SchemeHostPort>& urls) override;
  void Preconnect(const url::SchemeHostPort& url,
                  bool allow_credentials) override;

 private:
  content::BrowserContext* const browser_context_;
};

// Binds `receiver` to a new handler for `frame`, owned by the pipe.
void BindPerFrameHostInterface(
    content::RenderFrameHost* frame,
    mojo::PendingReceiver<blink::mojom::NetworkHintsHandler> receiver);

}  // namespace vireo

#endif  // SRC_SESSION_FRAME_NETWORK_HINTS_HANDLER_H_
