#ifndef PLATFORM_BLINK_RENDERER_PAGE_NETWORK_HINTS_H_
#define PLATFORM_BLINK_RENDERER_PAGE_NETWORK_HINTS_H_

#include <vector>

#include "platform/blink/public/common/network_hints/network_hints_ipc.h"
#include "platform/blink/renderer/page_document.h"
#include "platform/mojo/bindings/remote.h"

namespace blink {

class WebLocalFrame;

// Sends a frame's documents' network hints to the browser: a preconnect
// per preconnect link to an http or https origin, and one DNS prefetch
// with the hosts of the dns-prefetch links. The interface is bound on the
// first hint. Lives with its frame, on its thread.
class PageNetworkHints {
 public:
  explicit PageNetworkHints(WebLocalFrame* frame);
  PageNetworkHints(const PageNetworkHints&) = delete;
  PageNetworkHints& operator=(const PageNetworkHints&) = delete;
  ~PageNetworkHints();

  void SendHints(const std::vector<NetworkHint>& hints);

 private:
  bool EnsureHandler();

  WebLocalFrame* const frame_;  // Owns this.
  mojo::Remote<mojom::NetworkHintsHandler> handler_;
};

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_PAGE_NETWORK_HINTS_H_
