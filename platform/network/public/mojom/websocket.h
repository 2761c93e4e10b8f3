#ifndef PLATFORM_NETWORK_PUBLIC_MOJOM_WEBSOCKET_H_
#define PLATFORM_NETWORK_PUBLIC_MOJOM_WEBSOCKET_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/mojo/bindings/endpoint_client.h"
#include "platform/mojo/bindings/pending.h"
#include "platform/mojo/bindings/validation.h"
#include "platform/mojo/core/data_pipe.h"
#include "platform/network/net/base/auth.h"
#include "platform/network/net/base/ip_endpoint.h"
#include "platform/network/net/http/http_request_headers.h"
#include "platform/network/net/http/http_response_headers.h"
#include "platform/network/public/mojom/trusted_header_client.h"
#include "platform/network/url/gurl.h"

namespace network::mojom {

// What the bytes of one frame are; a continuation goes on the message the
// last text or binary frame began.
enum class WebSocketMessageType : int32_t {
  kContinuation = 0,
  kText = 1,
  kBinary = 2,
};

struct HttpHeader {
  std::string name;
  std::string value;
};

// The server's answer to an opening handshake.
struct WebSocketHandshakeResponse {
  WebSocketHandshakeResponse();
  ~WebSocketHandshakeResponse();

  GURL url;
  int32_t http_version_major = 1;
  int32_t http_version_minor = 1;
  int32_t status_code = 0;
  std::string status_text;
  net::IPEndPoint remote_endpoint;
  // In the order the server sent them.
  std::vector<HttpHeader> headers;
  std::string selected_protocol;
  std::string extensions;
};
using WebSocketHandshakeResponsePtr =
    std::unique_ptr<WebSocketHandshakeResponse>;

// The page's side of an established connection. The bytes of each frame
// wait in the readable data pipe the handshake handed over.
//
//   0 OnDataFrame(bool fin, WebSocketMessageType type, uint64 data_length)
//   1 OnDropChannel(bool was_clean, uint16 code, string reason)
//   2 OnClosingHandshake()
class WebSocketClient {
 public:
  static constexpr const char* Name_ = "network.mojom.WebSocketClient";
  static const mojo::InterfaceDefinition& Definition_();
  class Proxy_;
  class Stub_;

  static constexpr uint32_t kOnDataFrameId =
      mojo::HashMethodId("network.mojom.WebSocketClient.OnDataFrame");
  static constexpr uint32_t kOnDropChannelId =
      mojo::HashMethodId("network.mojom.WebSocketClient.OnDropChannel");
  static constexpr uint32_t kOnClosingHandshakeId =
      mojo::HashMethodId("network.mojom.WebSocketClient.OnClosingHandshake");

  virtual ~WebSocketClient() = default;
  virtual void OnDataFrame(bool fin,
                           WebSocketMessageType type,
                           uint64_t data_length) = 0;
  virtual void OnDropChannel(bool was_clean,
                             uint16_t code,
                             const std::string& reason) = 0;
  virtual void OnClosingHandshake() = 0;
};

// The network side of an established connection. A message's bytes are
// written into the writable data pipe before or after the call.
//
//   0 SendMessage(WebSocketMessageType type, uint64 data_length)
//   1 StartReceiving()
//   2 StartClosingHandshake(uint16 code, string reason)
class WebSocket {
 public:
  static constexpr const char* Name_ = "network.mojom.WebSocket";
  static const mojo::InterfaceDefinition& Definition_();
  class Proxy_;
  class Stub_;

  static constexpr uint32_t kSendMessageId =
      mojo::HashMethodId("network.mojom.WebSocket.SendMessage");
  static constexpr uint32_t kStartReceivingId =
      mojo::HashMethodId("network.mojom.WebSocket.StartReceiving");
  static constexpr uint32_t kStartClosingHandshakeId =
      mojo::HashMethodId("network.mojom.WebSocket.StartClosingHandshake");

  virtual ~WebSocket() = default;
  virtual void SendMessage(WebSocketMessageType type, uint64_t data_length) = 0;
  // No frame is passed on before this.
  virtual void StartReceiving() = 0;
  virtual void StartClosingHandshake(uint16_t code,
                                     const std::string& reason) = 0;
};

// Hears how an opening handshake ends. A failed handshake closes the pipe
// with a reason after `OnFailure`.
//
//   0 OnFailure(string message, int32 net_error, int32 response_code)
//   1 OnConnectionEstablished(pending_remote<WebSocket> socket,
//                             pending_receiver<WebSocketClient> client,
//                             WebSocketHandshakeResponse response,
//                             handle<data_pipe_consumer> readable,
//                             handle<data_pipe_producer> writable)
class WebSocketHandshakeClient {
 public:
  static constexpr const char* Name_ = "network.mojom.WebSocketHandshakeClient";
  static const mojo::InterfaceDefinition& Definition_();
  class Proxy_;
  class Stub_;

  static constexpr uint32_t kOnFailureId =
      mojo::HashMethodId("network.mojom.WebSocketHandshakeClient.OnFailure");
  static constexpr uint32_t kOnConnectionEstablishedId = mojo::HashMethodId(
      "network.mojom.WebSocketHandshakeClient.OnConnectionEstablished");

  virtual ~WebSocketHandshakeClient() = default;
  virtual void OnFailure(const std::string& message,
                         int32_t net_error,
                         int32_t response_code) = 0;
  virtual void OnConnectionEstablished(
      mojo::PendingRemote<WebSocket> socket,
      mojo::PendingReceiver<WebSocketClient> client_receiver,
      WebSocketHandshakeResponsePtr response,
      mojo::ScopedDataPipeConsumerHandle readable,
      mojo::ScopedDataPipeProducerHandle writable) = 0;
};

// Answers a handshake's authentication challenge: credentials to retry
// with, or none to give up.
//
//   0 OnAuthRequired(AuthChallengeInfo info, HttpResponseHeaders headers,
//                    IPEndPoint remote_endpoint) => (AuthCredentials?)
class WebSocketAuthenticationHandler {
 public:
  static constexpr const char* Name_ =
      "network.mojom.WebSocketAuthenticationHandler";
  static const mojo::InterfaceDefinition& Definition_();
  class Proxy_;
  class Stub_;

  static constexpr uint32_t kOnAuthRequiredId = mojo::HashMethodId(
      "network.mojom.WebSocketAuthenticationHandler.OnAuthRequired");

  using OnAuthRequiredCallback = base::OnceCallback<void(
      const std::optional<net::AuthCredentials>& credentials)>;

  virtual ~WebSocketAuthenticationHandler() = default;
  virtual void OnAuthRequired(
      const net::AuthChallengeInfo& info,
      const scoped_refptr<net::HttpResponseHeaders>& headers,
      const net::IPEndPoint& remote_endpoint,
      OnAuthRequiredCallback callback) = 0;
};

// The raw head of `headers`: status line and header lines, each ended by
// "\r\n", then an empty line.
std::string ToRawHeaders(const net::HttpResponseHeaders& headers);

#define VIREO_WEBSOCKET_PROXY_STUB(Interface, ...)                           \
  class Interface::Proxy_ : public Interface {                               \
   public:                                                                   \
    explicit Proxy_(mojo::EndpointClient* client) : client_(client) {}       \
    __VA_ARGS__                                                              \
                                                                             \
   private:                                                                  \
    mojo::EndpointClient* const client_; /* Outlives the proxy. */           \
  };                                                                         \
  class Interface::Stub_ : public mojo::EndpointClient::Stub {               \
   public:                                                                   \
    explicit Stub_(Interface* impl) : impl_(impl) {}                         \
    Interface* impl() const { return impl_; }                                \
    bool Accept(mojo::Message* message,                                      \
                std::unique_ptr<mojo::MessageResponder> responder) override; \
                                                                             \
   private:                                                                  \
    Interface* const impl_; /* Outlives the stub's bindings. */              \
  };

VIREO_WEBSOCKET_PROXY_STUB(
    WebSocketClient,
    void OnDataFrame(bool fin, WebSocketMessageType type, uint64_t data_length)
        override;
    void OnDropChannel(bool was_clean, uint16_t code, const std::string& reason)
        override;
    void OnClosingHandshake() override;)

VIREO_WEBSOCKET_PROXY_STUB(WebSocket,
                           void SendMessage(WebSocketMessageType type,
                                            uint64_t data_length) override;
                           void StartReceiving() override;
                           void StartClosingHandshake(uint16_t code,
                                                      const std::string& reason)
                               override;)

VIREO_WEBSOCKET_PROXY_STUB(
    WebSocketHandshakeClient,
    void OnFailure(const std::string& message,
                   int32_t net_error,
                   int32_t response_code) override;
    void OnConnectionEstablished(
        mojo::PendingRemote<WebSocket> socket,
        mojo::PendingReceiver<WebSocketClient> client_receiver,
        WebSocketHandshakeResponsePtr response,
        mojo::ScopedDataPipeConsumerHandle readable,
        mojo::ScopedDataPipeProducerHandle writable) override;)

VIREO_WEBSOCKET_PROXY_STUB(
    WebSocketAuthenticationHandler,
    void OnAuthRequired(const net::AuthChallengeInfo& info,
                        const scoped_refptr<net::HttpResponseHeaders>& headers,
                        const net::IPEndPoint& remote_endpoint,
                        OnAuthRequiredCallback callback) override;)

#undef VIREO_WEBSOCKET_PROXY_STUB

}  // namespace network::mojom

#endif  // PLATFORM_NETWORK_PUBLIC_MOJOM_WEBSOCKET_H_
