#include "platform/content/public/browser/websocket_connector.h"

#include <utility>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/content/public/browser/browser_context.h"
#include "platform/content/public/browser/content_browser_client.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/render_process_host.h"
#include "platform/content/public/browser/storage_partition.h"
#include "platform/content/public/common/content_client.h"
#include "platform/network/public/mojom/network_context.h"

namespace content {
namespace {

void OpenOnNetwork(
    base::WeakPtr<network::mojom::NetworkContext> context,
    const url::Origin& origin,
    const GURL& url,
    std::vector<network::mojom::HttpHeader> additional_headers,
    mojo::PendingRemote<network::mojom::WebSocketHandshakeClient> client,
    mojo::PendingRemote<network::mojom::WebSocketAuthenticationHandler> auth,
    mojo::PendingRemote<network::mojom::TrustedHeaderClient> header_client) {
  // A context gone meanwhile drops the pipes, which its owners hear.
  if (context) {
    context->CreateWebSocket(url, origin, std::move(additional_headers),
                             std::move(client), std::move(auth),
                             std::move(header_client));
  }
}

}  // namespace

void ConnectWebSocket(
    RenderFrameHost* frame,
    const GURL& url,
    const std::optional<std::string>& user_agent,
    mojo::PendingRemote<network::mojom::WebSocketHandshakeClient>
        handshake_client) {
  BrowserContext* browser_context =
      frame ? frame->GetProcess()->GetBrowserContext() : nullptr;
  if (!browser_context) {
    return;
  }
  network::mojom::NetworkContext* network_context =
      browser_context->GetDefaultStoragePartition()->GetNetworkContext();
  ContentBrowserClient::WebSocketFactory factory =
      base::BindOnce(&OpenOnNetwork, network_context->GetWeakPtr(),
                     frame->GetLastCommittedOrigin());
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
  std::move(factory).Run(url, std::move(headers), std::move(handshake_client),
                         {}, {});
}

}  // namespace content
