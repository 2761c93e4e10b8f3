#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_WEBSOCKET_CONNECTOR_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_WEBSOCKET_CONNECTOR_H_

#include <optional>
#include <string>

#include "platform/mojo/bindings/pending.h"
#include "platform/network/public/mojom/websocket.h"
#include "platform/network/url/gurl.h"

namespace content {

class RenderFrameHost;

// Opens a WebSocket for a page of `frame`, as the page's own WebSocket
// object does: the embedder's browser client may take the handshake;
// otherwise it goes straight to the network context of the frame's
// browser context. Without a frame the handshake client's pipe closes.
// UI thread.
void ConnectWebSocket(
    RenderFrameHost* frame,
    const GURL& url,
    const std::optional<std::string>& user_agent,
    mojo::PendingRemote<network::mojom::WebSocketHandshakeClient>
        handshake_client);

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_WEBSOCKET_CONNECTOR_H_
