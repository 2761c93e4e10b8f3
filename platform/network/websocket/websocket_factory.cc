/*
 * Ties each WebSocket's lifetime to its network context. NetworkContext::CreateWebSocket makes the
 * factory on first use, fills the parameters from the context's own settings and passes the client
 * pipes through. The factory then builds a connection around its current transport factory, keeps
 * it in a map keyed by its address and starts it. When the connection reports its end, the map
 * gives it up and a later task on the same sequence deletes it.
 */
#include "platform/network/websocket/websocket_factory.h"

#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/network/public/mojom/network_context.h"
#include "platform/network/websocket/websocket_transport.h"

namespace network {

WebSocketFactory::WebSocketFactory()
    : transport_factory_(base::BindRepeating(&CreateCurlWebSocketTransport)) {}

WebSocketFactory::~WebSocketFactory() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
}

void WebSocketFactory::CreateWebSocket(
    WebSocketConnection::Params params,
    mojo::PendingRemote<mojom::WebSocketHandshakeClient> handshake_client,
    mojo::PendingRemote<mojom::WebSocketAuthenticationHandler> auth_handler,
    mojo::PendingRemote<mojom::TrustedHeaderClient> header_client) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  auto connection = std::make_unique<WebSocketConnection>(
      std::move(params), std::move(handshake_client), std::move(auth_handler),
      std::move(header_client), transport_factory_,
      base::BindOnce(&WebSocketFactory::OnConnectionDone,
                     weak_factory_.GetWeakPtr()));
  WebSocketConnection* raw = connection.get();
  // Stored before Start, so a connection that ends inside Start is already found by
  // OnConnectionDone.
  connections_[raw] = std::move(connection);
  raw->Start();
}

void WebSocketFactory::OnConnectionDone(WebSocketConnection* connection) {
  auto it = connections_.find(connection);
  if (it == connections_.end()) {
    return;
  }
  // Not inside the connection's own call.
  base::SequencedTaskRunner::GetCurrentDefault()->DeleteSoon(
      FROM_HERE, std::move(it->second));
  // The entry's pointer was moved into the deletion task, so this destroys nothing, and
  // connection_count() drops before the connection itself is gone.
  connections_.erase(it);
}

}  // namespace network

namespace network::mojom {

void NetworkContext::CreateWebSocket(
    const GURL& url,
    const url::Origin& origin,
    std::vector<HttpHeader> additional_headers,
    mojo::PendingRemote<WebSocketHandshakeClient> handshake_client,
    mojo::PendingRemote<WebSocketAuthenticationHandler> auth_handler,
    mojo::PendingRemote<TrustedHeaderClient> header_client) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  if (!websocket_factory_) {
    websocket_factory_ = std::make_unique<WebSocketFactory>();
  }
  WebSocketConnection::Params params;
  params.url = url;
  params.origin = origin.Serialize();
  // Moved, not copied: the caller's list is given up here.
  params.additional_headers = std::move(additional_headers);
  params.user_agent = params_->user_agent;
  params.proxy_config = proxy_config_;
  params.transfer_context = transfer_context_;
  websocket_factory_->CreateWebSocket(
      std::move(params), std::move(handshake_client), std::move(auth_handler),
      std::move(header_client));
}

}  // namespace network::mojom
