/*
 * Opens WebSockets on behalf of renderer frames. BindWebSocketConnector gives a pipe to a
 * WebSocketConnectorImpl, whose Connect checks the renderer's request and passes it to
 * ConnectWebSocket, which binds the network context, origin and subprotocols into one callback for
 * OpenOnNetwork. That callback goes to the embedder's client when it intercepts, and is otherwise
 * run at once. A request dropped on the way gets no error reply; its handshake pipe just closes.
 */
#include "platform/content/public/browser/websocket_connector.h"

#include <memory>
#include <utility>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/content/public/browser/browser_context.h"
#include "platform/content/public/browser/content_browser_client.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/render_process_host.h"
#include "platform/content/public/browser/storage_partition.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/content/public/common/content_client.h"
#include "platform/mojo/bindings/receiver.h"
#include "platform/network/net/http/http_util.h"
#include "platform/network/public/mojom/network_context.h"

namespace content {
namespace {

// ConnectWebSocket binds the first three parameters and whoever runs the callback supplies the
// rest, so an intercepting client chooses the URL, headers and pipes but not the origin or
// protocols.
void OpenOnNetwork(
    base::WeakPtr<network::mojom::NetworkContext> context,
    const url::Origin& origin,
    const std::string& protocols,
    const GURL& url,
    std::vector<network::mojom::HttpHeader> additional_headers,
    mojo::PendingRemote<network::mojom::WebSocketHandshakeClient> client,
    mojo::PendingRemote<network::mojom::WebSocketAuthenticationHandler> auth,
    mojo::PendingRemote<network::mojom::TrustedHeaderClient> header_client) {
  if (!protocols.empty()) {
    additional_headers.push_back({"Sec-WebSocket-Protocol", protocols});
  }
  // A context gone meanwhile drops the pipes, which its owners hear.
  if (context) {
    context->CreateWebSocket(url, origin, std::move(additional_headers),
                             std::move(client), std::move(auth),
                             std::move(header_client));
  }
}

// One renderer frame's connector. The frame is looked up at each call: a
// connector may outlive its frame, whose sockets then go unopened.
class WebSocketConnectorImpl : public blink::mojom::WebSocketConnector {
 public:
  WebSocketConnectorImpl(int process_id, int routing_id)
      : process_id_(process_id), routing_id_(routing_id) {}

  // blink::mojom::WebSocketConnector:
  void Connect(const GURL& url,
               const std::vector<std::string>& requested_protocols,
               mojo::PendingRemote<network::mojom::WebSocketHandshakeClient>
                   handshake_client) override {
    RenderFrameHost* frame = RenderFrameHost::FromID(process_id_, routing_id_);
    // The renderer checked all this already; a renderer that did not is
    // answered by the handshake pipe closing.
    if (!frame || !url.is_valid() ||
        !(url.SchemeIs("ws") || url.SchemeIs("wss")) || url.has_ref()) {
      return;
    }
    // The names are later joined with commas into one header value, so a name must be a token: a
    // single entry "a, b" would otherwise read as two protocols.
    for (const std::string& protocol : requested_protocols) {
      if (!net::HttpUtil::IsToken(protocol)) {
        return;
      }
    }
    std::optional<std::string> user_agent;
    WebContents* contents = WebContents::FromRenderFrameHost(frame);
    // An empty override counts as none: user_agent stays unset and ConnectWebSocket adds no
    // User-Agent header.
    if (contents && !contents->GetUserAgentOverride().empty()) {
      user_agent = contents->GetUserAgentOverride();
    }
    ConnectWebSocket(frame, url, requested_protocols, user_agent,
                     std::move(handshake_client));
  }

 private:
  const int process_id_;
  const int routing_id_;
};

}  // namespace

void ConnectWebSocket(
    RenderFrameHost* frame,
    const GURL& url,
    const std::vector<std::string>& requested_protocols,
    const std::optional<std::string>& user_agent,
    mojo::PendingRemote<network::mojom::WebSocketHandshakeClient>
        handshake_client) {
  BrowserContext* browser_context =
      frame ? frame->GetProcess()->GetBrowserContext() : nullptr;
  if (!browser_context) {
    return;
  }
  std::string protocols;
  // Two names "chat" and "superchat" become "chat, superchat"; no names leave the string empty,
  // and OpenOnNetwork then adds no protocol header.
  for (const std::string& protocol : requested_protocols) {
    protocols += (protocols.empty() ? "" : ", ") + protocol;
  }
  network::mojom::NetworkContext* network_context =
      browser_context->GetDefaultStoragePartition()->GetNetworkContext();
  // The client may run this after the network context is gone, hence the weak pointer; origin and
  // protocols are stored by value in the callback.
  ContentBrowserClient::WebSocketFactory factory =
      base::BindOnce(&OpenOnNetwork, network_context->GetWeakPtr(),
                     frame->GetLastCommittedOrigin(), protocols);
  ContentBrowserClient* client =
      GetContentClient() ? GetContentClient()->browser() : nullptr;
  if (client && client->WillInterceptWebSocket(frame)) {
    client->CreateWebSocket(frame, std::move(factory), url,
                            frame->GetLastCommittedURL(), user_agent,
                            std::move(handshake_client));
    return;
  }
  std::vector<network::mojom::HttpHeader> headers;
  if (user_agent) {
    headers.push_back({"User-Agent", *user_agent});
  }
  // Nobody intercepted, so no authentication or header client takes part and both of those pipes
  // stay empty.
  std::move(factory).Run(url, std::move(headers), std::move(handshake_client),
                         {}, {});
}

void BindWebSocketConnector(
    RenderFrameHost* frame,
    mojo::PendingReceiver<blink::mojom::WebSocketConnector> receiver) {
  const auto [process_id, routing_id] = frame->GetGlobalId();
  // The receiver owns the connector and deletes it when the pipe disconnects, so the connector
  // holds the frame's ids and not a pointer to it.
  mojo::MakeSelfOwnedReceiver(
      std::make_unique<WebSocketConnectorImpl>(process_id, routing_id),
      std::move(receiver));
}

}  // namespace content
