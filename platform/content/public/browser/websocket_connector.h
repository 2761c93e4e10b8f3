#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_WEBSOCKET_CONNECTOR_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_WEBSOCKET_CONNECTOR_H_

#include <optional>
#include <string>
#include <vector>

#include "platform/blink/public/common/websockets/websocket_connector_ipc.h"
#include "platform/mojo/bindings/pending.h"
#include "platform/network/public/mojom/websocket.h"
#include "platform/network/url/gurl.h"

namespace content {

class RenderFrameHost;

// Opens a WebSocket for a page of `frame`, as the page's own WebSocket
// object does: the embedder's browser client may take the handshake;
// otherwise it goes straight to the network context of the frame's
// browser context. The requested subprotocols (tokens; none for an empty
// list) go out in the handshake's request. Without a frame the handshake
// client's pipe closes. UI thread.
void ConnectWebSocket(
    RenderFrameHost* frame,
    const GURL& url,
    const std::vector<std::string>& requested_protocols,
    const std::optional<std::string>& user_agent,
    mojo::PendingRemote<network::mojom::WebSocketHandshakeClient>
        handshake_client);

// Binds the connector a renderer frame opens its page's WebSockets
// through; it opens them for whatever frame then has `frame`'s id, with
// the contents' user agent. UI thread.
void BindWebSocketConnector(
    RenderFrameHost* frame,
    mojo::PendingReceiver<blink::mojom::WebSocketConnector> receiver);

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_WEBSOCKET_CONNECTOR_H_
