#ifndef SRC_NET_INTERCEPTED_WEB_SOCKET_H_
#define SRC_NET_INTERCEPTED_WEB_SOCKET_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/base/memory/raw_ptr.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/base/threading/thread_checker.h"
#include "platform/content/public/browser/content_browser_client.h"
#include "platform/extensions/web_request_info.h"
#include "platform/mojo/bindings/receiver.h"
#include "platform/mojo/bindings/remote.h"
#include "platform/network/public/mojom/url_loader.h"
#include "platform/network/public/mojom/websocket.h"
#include "platform/network/url/origin.h"

namespace content {
class BrowserContext;
}  // namespace content

namespace vireo {

class WebRequestStageHandler;

// Runs one page's WebSocket handshake past the session's web-request
// stages: before-request, then the network service opens the handshake
// with pipes that lead back here, which shows the stages the request
// headers and the response headers (also of an authentication challenge)
// before the established connection goes on to the page. Owns itself: it
// deletes itself once the connection is handed on, on the first failure,
// or when a pipe closes. UI thread.
class InterceptedWebSocket
    : public network::mojom::WebSocketHandshakeClient,
      public network::mojom::WebSocketAuthenticationHandler,
      public network::mojom::TrustedHeaderClient {
 public:
  using WebSocketFactory = content::ContentBrowserClient::WebSocketFactory;

  // `web_request` (may be null: no stage waits) and `request_id_counter`
  // are not owned and outlive the proxy; `browser_context` is not used.
  // The header client is used when `has_extra_headers` is true.
  static void StartProxying(
      WebRequestStageHandler* web_request,
      WebSocketFactory factory,
      const GURL& url,
      const GURL& site_for_cookies,
      const std::optional<std::string>& user_agent,
      mojo::PendingRemote<network::mojom::WebSocketHandshakeClient>
          forwarding_client,
      bool has_extra_headers,
      int32_t process_id,
      int32_t frame_routing_id,
      const url::Origin& initiator_origin,
      content::BrowserContext* browser_context,
      uint64_t* request_id_counter);

  InterceptedWebSocket(
      WebRequestStageHandler* web_request,
      WebSocketFactory factory,
      const network::ResourceRequest& request,
      mojo::PendingRemote<network::mojom::WebSocketHandshakeClient>
          forwarding_client,
      bool has_extra_headers,
      int32_t process_id,
      int32_t frame_routing_id,
      uint64_t* request_id_counter);
  InterceptedWebSocket(const InterceptedWebSocket&) = delete;
  InterceptedWebSocket& operator=(const InterceptedWebSocket&) = delete;
  ~InterceptedWebSocket() override;

  void Start();

  // network::mojom::WebSocketHandshakeClient:
  void OnFailure(const std::string& message,
                 int32_t net_error,
                 int32_t response_code) override;
  void OnConnectionEstablished(
      mojo::PendingRemote<network::mojom::WebSocket> socket,
      mojo::PendingReceiver<network::mojom::WebSocketClient> client_receiver,
      network::mojom::WebSocketHandshakeResponsePtr response,
      mojo::ScopedDataPipeConsumerHandle readable,
      mojo::ScopedDataPipeProducerHandle writable) override;

  // network::mojom::WebSocketAuthenticationHandler:
  void OnAuthRequired(const net::AuthChallengeInfo& info,
                      const scoped_refptr<net::HttpResponseHeaders>& headers,
                      const net::IPEndPoint& remote_endpoint,
                      OnAuthRequiredCallback callback) override;

  // network::mojom::TrustedHeaderClient:
  void OnBeforeSendHeaders(const net::HttpRequestHeaders& headers,
                           OnBeforeSendHeadersCallback callback) override;
  void OnHeadersReceived(const std::string& headers,
                         const net::IPEndPoint& remote_endpoint,
                         OnHeadersReceivedCallback callback) override;

  uint64_t request_id() const { return info_.id; }

 private:
  void OpenHandshake(int error);
  void RunBeforeSendHeadersStage(int error);
  void FinishBeforeSendHeadersStage(const std::set<std::string>& removed_names,
                                    const std::set<std::string>& set_names,
                                    int error);
  void RunHeadersReceivedStage();
  void FinishHeadersReceivedStage(int error);
  void FinishHeadersReceivedForAuth(const net::AuthChallengeInfo& challenge,
                                    int error);
  void AnswerAuthChallenge(int answer_code);
  void CompleteHandshake();
  void RefreshRequestInfo();
  void PausePipes();
  void ResumePipes();
  // The endpoints of the receivers bound now.
  std::vector<mojo::EndpointClient*> BoundReceivers() const;
  void OnHandshakePipeDisconnected(uint32_t reason,
                                   const std::string& description);
  void OnForwardingClientDisconnected();
  // Notifies the error unless done already, then deletes the proxy.
  void Fail(int error);

  THREAD_CHECKER(thread_checker_);
  raw_ptr<WebRequestStageHandler> web_request_;  // May be null.
  network::ResourceRequest request_;
  WebSocketFactory factory_;
  mojo::Remote<network::mojom::WebSocketHandshakeClient> forwarding_client_;
  mojo::Receiver<network::mojom::WebSocketHandshakeClient>
      handshake_client_receiver_{this};
  mojo::Receiver<network::mojom::WebSocketAuthenticationHandler>
      auth_handler_receiver_{this};
  mojo::Receiver<network::mojom::TrustedHeaderClient> header_client_receiver_{
      this};
  net::HttpRequestHeaders request_headers_;
  network::mojom::URLResponseHead response_head_;
  net::IPEndPoint remote_endpoint_;
  // Nothing fills them: an answer with them carries no credentials.
  net::AuthCredentials credentials_;
  OnAuthRequiredCallback auth_callback_;
  scoped_refptr<net::HttpResponseHeaders> override_headers_;
  OnBeforeSendHeadersCallback before_send_headers_callback_;
  OnHeadersReceivedCallback headers_received_callback_;
  GURL redirect_url_;
  bool done_ = false;
  const bool has_extra_headers_;
  // The error the network service reported before closing the handshake.
  int failure_error_ = -2;
  mojo::PendingRemote<network::mojom::WebSocket> websocket_;
  mojo::PendingReceiver<network::mojom::WebSocketClient> client_receiver_;
  network::mojom::WebSocketHandshakeResponsePtr handshake_response_;
  mojo::ScopedDataPipeConsumerHandle readable_;
  mojo::ScopedDataPipeProducerHandle writable_;
  extensions::WebRequestInfo info_;
  base::WeakPtrFactory<InterceptedWebSocket> weak_factory_{this};
};

// Makes the browser client run pages' WebSocket handshakes through
// `InterceptedWebSocket` when their session has web-request listeners.
void InstallWebSocketInterception();

#if defined(VIREO_TESTING)
// The WebSocket controls of script-level tests.
void RegisterWebSocketTestingModule();
#endif

}  // namespace vireo

#endif  // SRC_NET_INTERCEPTED_WEB_SOCKET_H_
