#ifndef SRC_NET_PROXYING_URL_LOADER_H_
#define SRC_NET_PROXYING_URL_LOADER_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/base/memory/raw_ptr.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/extensions/web_request_info.h"
#include "platform/mojo/bindings/pending.h"
#include "platform/mojo/bindings/receiver.h"
#include "platform/mojo/bindings/remote.h"
#include "platform/mojo/core/data_pipe.h"
#include "platform/network/net/http/http_request_headers.h"
#include "platform/network/net/http/http_response_headers.h"
#include "platform/network/public/mojom/trusted_header_client.h"
#include "platform/network/public/mojom/url_loader.h"
#include "platform/network/url/gurl.h"
#include "src/net/proxying_url_loader_factory.h"

namespace vireo {

class WebRequestStageHandler;

// One request of a session with web-request listeners, between its
// requester and the network: it reports each stage to the session's
// web-request object, waits where a listener answers later, and applies
// the answers (cancel, redirect, request and response headers) to its own
// copy of the request and to what the requester and the network see.
// With a header client (page loads through frame factories, and CORS
// preflights) the network starts right after the before-request stage and
// shows the final request headers and the raw response headers through
// it; without one the stages run before the network starts. Owned by its
// factory's request table. UI thread.
class ProxyingUrlLoader : public ProxiedUrlRequest,
                          public network::mojom::URLLoader,
                          public network::mojom::URLLoaderClient,
                          public network::mojom::TrustedHeaderClient {
 public:
  // `factory` owns the loader; `stages` outlives it.
  ProxyingUrlLoader(
      ProxyingUrlLoaderFactory* factory,
      WebRequestStageHandler* stages,
      uint64_t request_id,
      int32_t frame_routing_id,
      int32_t network_request_id,
      uint32_t options,
      const network::ResourceRequest& request,
      int32_t traffic_annotation,
      mojo::PendingReceiver<network::mojom::URLLoader> loader,
      mojo::PendingRemote<network::mojom::URLLoaderClient> client);
  // A CORS preflight: no requester, no client; the network reaches it
  // only through its header client.
  ProxyingUrlLoader(ProxyingUrlLoaderFactory* factory,
                    WebRequestStageHandler* stages,
                    uint64_t request_id,
                    int32_t frame_routing_id,
                    const network::ResourceRequest& request);
  ProxyingUrlLoader(const ProxyingUrlLoader&) = delete;
  ProxyingUrlLoader& operator=(const ProxyingUrlLoader&) = delete;
  ~ProxyingUrlLoader() override;

  // ProxiedUrlRequest:
  void Restart() override;
  void OnLoaderCreated(
      mojo::PendingReceiver<network::mojom::TrustedHeaderClient> receiver)
      override;

  void RefreshRequestInfo();
  void RunBeforeRequestStage();
  // Binds the network's header client for this request, dropping an
  // earlier binding.
  void BindHeaderClient(
      mojo::PendingReceiver<network::mojom::TrustedHeaderClient> receiver);

  // network::mojom::URLLoader:
  void FollowRedirect(
      const std::vector<std::string>& removed_headers,
      const net::HttpRequestHeaders& modified_headers,
      const net::HttpRequestHeaders& modified_cors_exempt_headers,
      const std::optional<GURL>& new_url) override;
  void SetPriority(int32_t priority, int32_t intra_priority) override;

  // network::mojom::URLLoaderClient:
  void OnReceiveResponse(network::mojom::URLResponseHeadPtr head,
                         mojo::ScopedDataPipeConsumerHandle body) override;
  void OnReceiveRedirect(const net::RedirectInfo& redirect_info,
                         network::mojom::URLResponseHeadPtr head) override;
  void OnComplete(
      const network::mojom::URLLoaderCompletionStatus& status) override;
  void OnUploadProgress(int64_t current_position,
                        int64_t total_size,
                        OnUploadProgressCallback ack) override;

  // network::mojom::TrustedHeaderClient:
  void OnBeforeSendHeaders(const net::HttpRequestHeaders& headers,
                           OnBeforeSendHeadersCallback callback) override;
  void OnHeadersReceived(const std::string& headers,
                         const net::IPEndPoint& remote_endpoint,
                         OnHeadersReceivedCallback callback) override;

  const extensions::WebRequestInfo* info_for_testing() const {
    return info_ ? &*info_ : nullptr;
  }

 private:
  struct DeferredFollowRedirect {
    std::vector<std::string> removed_headers;
    net::HttpRequestHeaders modified_headers;
    net::HttpRequestHeaders modified_cors_exempt_headers;
    std::optional<GURL> new_url;
  };

  void RunBeforeSendHeadersStage(int error);
  void RunSendHeadersStage(const std::set<std::string>& removed_names,
                           const std::set<std::string>& set_names,
                           int error);
  void StartNetworkRequest(int error);
  void RunHeadersReceivedStage(base::OnceCallback<void(int)> continuation);
  void FinishHeaderOverride(int error);
  void FinishResponseStarted(int error);
  void FinishRedirect(const net::RedirectInfo& redirect_info, int error);
  void RedirectFromListener();
  void FailRequest(int error);
  void AddResponseInfo();
  void PauseEndpoints(bool header_client_too);
  void ResumeNetworkClient();
  void ResetNetwork();

  raw_ptr<ProxyingUrlLoaderFactory> factory_;  // Owns this loader.
  raw_ptr<WebRequestStageHandler> stages_;     // Outlives this loader.
  network::ResourceRequest request_;
  const std::string initial_initiator_;
  const uint64_t request_id_;
  const int32_t network_request_id_;
  const int32_t frame_routing_id_;
  const uint32_t options_;
  const int32_t traffic_annotation_;
  mojo::Receiver<network::mojom::URLLoader> loader_receiver_{this};
  mojo::Remote<network::mojom::URLLoaderClient> client_;
  std::optional<extensions::WebRequestInfo> info_;
  mojo::Receiver<network::mojom::URLLoaderClient> network_client_{this};
  mojo::Remote<network::mojom::URLLoader> network_loader_;
  network::mojom::URLResponseHeadPtr head_;
  mojo::ScopedDataPipeConsumerHandle body_;
  scoped_refptr<net::HttpResponseHeaders> override_headers_;
  GURL redirect_url_;
  const bool is_preflight_;
  const bool has_extra_headers_;
  bool uses_header_client_ = false;
  OnBeforeSendHeadersCallback before_send_headers_answer_;
  OnHeadersReceivedCallback headers_received_answer_;
  mojo::Receiver<network::mojom::TrustedHeaderClient> header_client_{this};
  std::unique_ptr<DeferredFollowRedirect> deferred_follow_redirect_;
  base::WeakPtrFactory<ProxyingUrlLoader> weak_factory_{this};
};

// The raw form of `headers`: the status line and each header line, each
// ended by "\r\n", and a blank line.
std::string ToRawHeaderText(const net::HttpResponseHeaders& headers);

}  // namespace vireo

#endif  // SRC_NET_PROXYING_URL_LOADER_H_
