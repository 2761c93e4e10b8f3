#ifndef PLATFORM_NETWORK_WEBSOCKET_WEBSOCKET_FACTORY_H_
#define PLATFORM_NETWORK_WEBSOCKET_WEBSOCKET_FACTORY_H_

#include <map>
#include <memory>

#include "platform/base/threading/thread_checker.h"
#include "platform/network/websocket/websocket_connection.h"

namespace network {

// The WebSockets of one network context: makes each connection and keeps
// it until it has ended. Lives on the context's sequence.
class WebSocketFactory {
 public:
  WebSocketFactory();
  WebSocketFactory(const WebSocketFactory&) = delete;
  WebSocketFactory& operator=(const WebSocketFactory&) = delete;
  ~WebSocketFactory();

  void CreateWebSocket(
      WebSocketConnection::Params params,
      mojo::PendingRemote<mojom::WebSocketHandshakeClient> handshake_client,
      mojo::PendingRemote<mojom::WebSocketAuthenticationHandler> auth_handler,
      mojo::PendingRemote<mojom::TrustedHeaderClient> header_client);

  size_t connection_count() const { return connections_.size(); }

#if defined(VIREO_TESTING)
  // Connections made from now on use `factory`'s transports.
  void SetTransportFactoryForTesting(
      WebSocketConnection::TransportFactory factory) {
    transport_factory_ = std::move(factory);
  }
#endif

 private:
  void OnConnectionDone(WebSocketConnection* connection);

  THREAD_CHECKER(thread_checker_);
  WebSocketConnection::TransportFactory transport_factory_;
  std::map<WebSocketConnection*, std::unique_ptr<WebSocketConnection>>
      connections_;
  base::WeakPtrFactory<WebSocketFactory> weak_factory_{this};
};

}  // namespace network

#endif  // PLATFORM_NETWORK_WEBSOCKET_WEBSOCKET_FACTORY_H_
