#ifndef PLATFORM_BLINK_PUBLIC_COMMON_WEBSOCKETS_WEBSOCKET_CONNECTOR_IPC_H_
#define PLATFORM_BLINK_PUBLIC_COMMON_WEBSOCKETS_WEBSOCKET_CONNECTOR_IPC_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/mojo/bindings/endpoint_client.h"
#include "platform/mojo/bindings/pending.h"
#include "platform/mojo/bindings/validation.h"
#include "platform/network/public/mojom/websocket.h"
#include "platform/network/url/gurl.h"

namespace blink::mojom {

// From a renderer frame to the browser, over a pipe of its own that the
// frame asks its browser-side broker for: opens the page's WebSockets in
// the frame's name. The browser decides the origin and the user agent.
//
//   0 Connect(string url, array<string> requested_protocols,
//             pending_remote<WebSocketHandshakeClient> handshake_client)
class WebSocketConnector {
 public:
  static constexpr const char* Name_ = "blink.mojom.WebSocketConnector";
  static const mojo::InterfaceDefinition& Definition_();
  class Proxy_;
  class Stub_;

  static constexpr uint32_t kConnectId =
      mojo::HashMethodId("blink.mojom.WebSocketConnector.Connect");

  virtual ~WebSocketConnector() = default;
  virtual void Connect(
      const GURL& url,
      const std::vector<std::string>& requested_protocols,
      mojo::PendingRemote<network::mojom::WebSocketHandshakeClient>
          handshake_client) = 0;
};

class WebSocketConnector::Proxy_ : public WebSocketConnector {
 public:
  explicit Proxy_(mojo::EndpointClient* client) : client_(client) {}
  void Connect(const GURL& url,
               const std::vector<std::string>& requested_protocols,
               mojo::PendingRemote<network::mojom::WebSocketHandshakeClient>
                   handshake_client) override;

 private:
  mojo::EndpointClient* const client_;  // Outlives the proxy.
};

class WebSocketConnector::Stub_ : public mojo::EndpointClient::Stub {
 public:
  explicit Stub_(WebSocketConnector* impl) : impl_(impl) {}
  WebSocketConnector* impl() const { return impl_; }
  bool Accept(mojo::Message* message,
              std::unique_ptr<mojo::MessageResponder> responder) override;

 private:
  WebSocketConnector* const impl_;  // Outlives the stub's bindings.
};

}  // namespace blink::mojom

#endif  // PLATFORM_BLINK_PUBLIC_COMMON_WEBSOCKETS_WEBSOCKET_CONNECTOR_IPC_H_
