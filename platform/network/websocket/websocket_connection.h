#ifndef PLATFORM_NETWORK_WEBSOCKET_WEBSOCKET_CONNECTION_H_
#define PLATFORM_NETWORK_WEBSOCKET_WEBSOCKET_CONNECTION_H_

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/base/threading/thread_checker.h"
#include "platform/mojo/bindings/receiver.h"
#include "platform/mojo/bindings/remote.h"
#include "platform/mojo/core/data_pipe.h"
#include "platform/mojo/core/simple_watcher.h"
#include "platform/network/net/base/host_mapping_rules.h"
#include "platform/network/net/http/http_request_headers.h"
#include "platform/network/net/http/http_response_headers.h"
#include "platform/network/net/proxy_resolution/proxy_config.h"
#include "platform/network/public/mojom/websocket.h"
#include "platform/network/websocket/websocket_frame.h"
#include "platform/network/websocket/websocket_transport.h"

namespace network {

// One WebSocket of a network context: the opening handshake (the header
// client sees the request headers before they go and the response headers
// before they count, a 401 or a proxy's 407 goes to the authentication
// handler,
// Sec-WebSocket-Accept is checked), then messages both ways over the two
// data pipes, then the closing handshake. No extension is offered. Owned
// by the context's WebSocket factory, told through `on_done` when it has
// ended. Lives on the context's sequence.
class WebSocketConnection : public mojom::WebSocket,
                            public WebSocketTransport::Delegate {
 public:
  struct Params {
    Params();
    Params(Params&&);
    Params& operator=(Params&&);
    ~Params();

    GURL url;
    std::vector<mojom::HttpHeader> additional_headers;
    // Serialised; empty for none.
    std::string origin;
    std::string user_agent;
    net::ProxyConfig proxy_config;
    // Its resolver finds servers; null: `host_rules` map names and libcurl
    // looks them up.
    scoped_refptr<TransferContext> transfer_context;
    net::HostMappingRules host_rules;
  };
  using TransportFactory =
      base::RepeatingCallback<std::unique_ptr<WebSocketTransport>()>;

  // The authentication handler and the header client may be invalid.
  WebSocketConnection(
      Params params,
      mojo::PendingRemote<mojom::WebSocketHandshakeClient> handshake_client,
      mojo::PendingRemote<mojom::WebSocketAuthenticationHandler> auth_handler,
      mojo::PendingRemote<mojom::TrustedHeaderClient> header_client,
      TransportFactory transport_factory,
      base::OnceCallback<void(WebSocketConnection*)> on_done);
  WebSocketConnection(const WebSocketConnection&) = delete;
  WebSocketConnection& operator=(const WebSocketConnection&) = delete;
  ~WebSocketConnection() override;

  void Start();

  // mojom::WebSocket:
  void SendMessage(mojom::WebSocketMessageType type,
                   uint64_t data_length) override;
  void StartReceiving() override;
  void StartClosingHandshake(uint16_t code, const std::string& reason) override;

  // WebSocketTransport::Delegate:
  void OnTransportConnected(int error, const net::IPEndPoint& peer) override;
  void OnTransportProxyAuthRequired(const std::string& head) override;
  void OnTransportRead(std::string bytes) override;
  void OnTransportClosed(int error) override;
  void OnTransportWritten(size_t bytes) override;

 private:
  enum class State { kIdle, kConnecting, kReadingHead, kAsking, kOpen, kDone };
  // One frame from the server waiting to reach the page.
  struct Incoming {
    WebSocketOpcode opcode;
    bool fin;
    std::string payload;
    size_t written = 0;
  };
  // One message of the page's waiting for its bytes.
  struct Outgoing {
    mojom::WebSocketMessageType type;
    uint64_t remaining;
    bool started = false;
  };

  // A close the page asked for while its messages still wait.
  struct PendingClose {
    uint16_t code;
    std::string reason;
  };

  void OnHandshakeClientGone();
  void SendClose(uint16_t code, const std::string& reason);
  void BuildRequestHeaders();
  void OnBeforeSendHeadersAnswered(
      int32_t result,
      const std::optional<net::HttpRequestHeaders>& headers);
  void Connect();
  void OnResponseHead(const std::string& raw);
  void OnHeadersReceivedAnswered(scoped_refptr<net::HttpResponseHeaders> head,
                                 int32_t result,
                                 const std::optional<std::string>& headers,
                                 const std::optional<GURL>& preserve_url);
  void ContinueWithHead(scoped_refptr<net::HttpResponseHeaders> head,
                        scoped_refptr<net::HttpResponseHeaders> shown);
  void OnAuthAnswered(const std::optional<net::AuthCredentials>& credentials);
  void OnProxyAuthAnswered(
      const std::string& scheme,
      const std::optional<net::AuthCredentials>& credentials);
  // Null when the head opens the connection, else why not.
  std::optional<std::string> CheckUpgrade(
      const net::HttpResponseHeaders& head) const;
  // The subprotocol the server chose must be one the request offered, and
  // an offer must be answered.
  std::optional<std::string> CheckSelectedProtocol(
      const net::HttpResponseHeaders& head) const;
  void Establish(const net::HttpResponseHeaders& shown);
  void ParseFrames();
  // Why a data frame cannot come now (or at all), or none.
  std::optional<std::string> CheckSequence(
      const WebSocketFrameParser::Frame& frame);
  // False (and the channel failed) for a text frame that is not UTF-8.
  bool CheckText(const WebSocketFrameParser::Frame& frame);
  void DeliverIncoming();
  void HandleClose(const std::string& payload);
  void ReadOutgoing();
  void SendFrame(WebSocketOpcode opcode, bool fin, std::string_view payload);
  void ReleaseConsumed();
  // Before the connection opened: the handshake fails; after: the channel
  // drops uncleanly.
  void Fail(int net_error, const std::string& message, int response_code);
  void DropChannel(bool was_clean, uint16_t code, const std::string& reason);
  void Finish();

  THREAD_CHECKER(thread_checker_);
  Params params_;
  mojo::Remote<mojom::WebSocketHandshakeClient> handshake_client_;
  mojo::Remote<mojom::WebSocketAuthenticationHandler> auth_handler_;
  mojo::Remote<mojom::TrustedHeaderClient> header_client_;
  TransportFactory transport_factory_;
  base::OnceCallback<void(WebSocketConnection*)> on_done_;
  State state_ = State::kIdle;
  net::HttpRequestHeaders request_headers_;
  std::string key_;
  int auth_attempts_ = 0;
  int proxy_auth_attempts_ = 0;
  // The proxy's last challenge answered, for the tunnels after it.
  std::optional<net::AuthCredentials> proxy_credentials_;
  std::string proxy_auth_scheme_;
  // The proxy of the connection being made, "scheme://host:port".
  std::string proxy_origin_;
  std::unique_ptr<WebSocketTransport> transport_;
  net::IPEndPoint peer_;
  std::string head_buffer_;
  bool head_read_ = false;
  // The server closed the stream while a question about its head waited.
  bool transport_closed_ = false;
  WebSocketFrameParser parser_;
  std::deque<Incoming> incoming_;
  size_t incoming_bytes_ = 0;
  // Bytes the transport gave that it has not been told were consumed.
  size_t owed_consumed_ = 0;
  bool receiving_ = false;
  // Whether the message the frames arrive for is text, and its check.
  bool receiving_text_ = false;
  // A fragmented message has begun and not ended.
  bool in_message_ = false;
  Utf8Validator utf8_;
  bool close_sent_ = false;
  // The type of the message a continuation frame goes on.
  mojom::WebSocketMessageType incoming_message_type_ =
      mojom::WebSocketMessageType::kText;
  std::deque<Outgoing> outgoing_;
  std::optional<PendingClose> pending_close_;
  // Frames given to the transport that have not gone out yet.
  size_t unsent_bytes_ = 0;
  mojo::Receiver<mojom::WebSocket> receiver_{this};
  mojo::Remote<mojom::WebSocketClient> client_;
  mojo::ScopedDataPipeProducerHandle readable_;
  mojo::ScopedDataPipeConsumerHandle writable_;
  mojo::SimpleWatcher readable_watcher_{
      mojo::SimpleWatcher::ArmingPolicy::MANUAL};
  mojo::SimpleWatcher writable_watcher_{
      mojo::SimpleWatcher::ArmingPolicy::MANUAL};
  base::WeakPtrFactory<WebSocketConnection> weak_factory_{this};
};

}  // namespace network

#endif  // PLATFORM_NETWORK_WEBSOCKET_WEBSOCKET_CONNECTION_H_
