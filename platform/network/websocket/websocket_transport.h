#ifndef PLATFORM_NETWORK_WEBSOCKET_WEBSOCKET_TRANSPORT_H_
#define PLATFORM_NETWORK_WEBSOCKET_WEBSOCKET_TRANSPORT_H_

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/memory/scoped_refptr.h"
#include "platform/network/net/base/auth.h"
#include "platform/network/net/base/ip_endpoint.h"
#include "platform/network/net/proxy_resolution/proxy_server.h"
#include "platform/network/services/transfer_context.h"

namespace network {

// Where one WebSocket connection goes.
struct WebSocketConnectParams {
  // The server as the URL names it; TLS verifies this name.
  std::string host;
  int port = 0;
  bool tls = false;
  // The network context's shared state, whose resolver (with the host
  // rules) finds the server, or the proxy; null: libcurl looks names up,
  // after `mapped_host`.
  scoped_refptr<TransferContext> context;
  // Where the name leads instead, from the host rules; empty for none.
  std::string mapped_host;
  int mapped_port = 0;
  // A proxy the connection is tunnelled through with CONNECT; none for a
  // direct connection.
  std::optional<net::ProxyServer> proxy;
  // What answers the proxy's challenge, in the scheme it asked for
  // ("basic", "digest"); none: the tunnel is asked for without.
  std::optional<net::AuthCredentials> proxy_credentials;
  std::string proxy_auth_scheme;
};

// A byte stream to a server: the connection (with its proxy tunnel and
// TLS) and the bytes both ways. Made and used on one sequence, where the
// delegate hears everything as posted tasks.
class WebSocketTransport {
 public:
  class Delegate {
   public:
    // `error` is a network error; on OK `peer` is the address reached.
    virtual void OnTransportConnected(int error,
                                      const net::IPEndPoint& peer) = 0;
    // The proxy wants credentials for the tunnel; `head` is its answer's
    // head ("\r\n" after each line). The transport has ended.
    virtual void OnTransportProxyAuthRequired(const std::string& head) = 0;
    // Bytes that arrived; reading stops while too many are unconsumed.
    virtual void OnTransportRead(std::string bytes) = 0;
    // The stream ended: OK when the server closed it, else the error.
    virtual void OnTransportClosed(int error) = 0;
    // `bytes` more of what was written have gone to the server.
    virtual void OnTransportWritten(size_t bytes) = 0;

   protected:
    virtual ~Delegate() = default;
  };

  virtual ~WebSocketTransport() = default;

  // `delegate` is not owned and outlives the transport.
  virtual void Connect(const WebSocketConnectParams& params,
                       Delegate* delegate) = 0;
  // Queues `bytes` after those written before.
  virtual void Write(std::string bytes) = 0;
  // The delegate is done with `bytes` of what it was given.
  virtual void Consumed(size_t bytes) = 0;
  // Sends what is queued, then ends the connection; nothing more is heard.
  virtual void CloseAfterWrites() = 0;
};

// The transport over a libcurl connect-only connection on the process's
// network thread, which watches its socket.
std::unique_ptr<WebSocketTransport> CreateCurlWebSocketTransport();

}  // namespace network

#endif  // PLATFORM_NETWORK_WEBSOCKET_WEBSOCKET_TRANSPORT_H_
