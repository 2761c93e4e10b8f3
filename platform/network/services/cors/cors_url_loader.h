#ifndef PLATFORM_NETWORK_SERVICES_CORS_CORS_URL_LOADER_H_
#define PLATFORM_NETWORK_SERVICES_CORS_CORS_URL_LOADER_H_

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/mojo/bindings/receiver.h"
#include "platform/mojo/bindings/remote.h"
#include "platform/network/public/mojom/cors.h"
#include "platform/network/public/mojom/url_loader.h"
#include "platform/network/services/cors/cors_context.h"
#include "platform/network/services/cors/preflight_loader.h"
#include "platform/network/services/curl_url_loader.h"
#include "platform/network/url/origin.h"

namespace network::cors {

// A "cors" or "same-origin" mode load of an untrusted factory, between
// its requester and the network loader: a request to another origin that
// needs asking first waits for a preflight (or the context's cached
// answer), every response of another origin must allow the requester's
// origin (and credentials, when they went), and redirects keep to the
// mode's rules. A refused load completes with ERR_FAILED and the reason.
// Owns itself; goes when it completes or either of the requester's pipes
// closes. Lives on the network thread.
class CorsURLLoader : public mojom::URLLoader, public mojom::URLLoaderClient {
 public:
  struct Params {
    Params();
    Params(Params&&);
    Params& operator=(Params&&);
    ~Params();

    // The load as the factory would start it; its pipes are the
    // requester's.
    CurlURLLoader::Params network;
    scoped_refptr<CorsContext> cors;
    // Null when the factory has no header client.
    AnnouncePreflight announce_preflight;
  };

  // Whether a load of an untrusted factory with web security on goes
  // through here: http(s) requests of those modes with an initiator.
  static bool Applies(const ResourceRequest& request);

  // On the network thread.
  static void Start(Params params);

  CorsURLLoader(const CorsURLLoader&) = delete;
  CorsURLLoader& operator=(const CorsURLLoader&) = delete;
  ~CorsURLLoader() override;

  // mojom::URLLoader:
  void FollowRedirect(
      const std::vector<std::string>& removed_headers,
      const net::HttpRequestHeaders& modified_headers,
      const net::HttpRequestHeaders& modified_cors_exempt_headers,
      const std::optional<GURL>& new_url) override;
  void SetPriority(int32_t priority, int32_t intra_priority) override;
  void PauseReadingBodyFromNet() override;
  void ResumeReadingBodyFromNet() override;

  // mojom::URLLoaderClient:
  void OnReceiveResponse(mojom::URLResponseHeadPtr head,
                         mojo::ScopedDataPipeConsumerHandle body) override;
  void OnReceiveRedirect(const net::RedirectInfo& redirect_info,
                         mojom::URLResponseHeadPtr head) override;
  void OnComplete(const mojom::URLLoaderCompletionStatus& status) override;
  void OnUploadProgress(int64_t current_position,
                        int64_t total_size,
                        OnUploadProgressCallback ack) override;

 private:
  explicit CorsURLLoader(Params params);

  void Begin();
  // Another origin's URL, not lifted by the access list: the checks apply.
  void UpdateCorsFlag();
  // The Origin header's value: "null" once a redirect tainted it.
  std::string OriginHeader() const;
  // Runs `next` once the request may go: at once when it needs no
  // preflight or the cache answers, else after a preflight passes.
  void MaybePreflight(base::OnceClosure next);
  void OnPreflightDone(base::OnceClosure next,
                       int net_error,
                       std::optional<mojom::CorsErrorStatus> error,
                       std::unique_ptr<PreflightResult> result);
  void StartNetwork();
  void FollowNetworkRedirect(std::vector<std::string> removed_headers,
                             net::HttpRequestHeaders modified_headers,
                             net::HttpRequestHeaders modified_cors_exempt,
                             std::optional<GURL> new_url);
  void Fail(const mojom::CorsErrorStatus& error);
  void Complete(const mojom::URLLoaderCompletionStatus& status);

  mojo::Receiver<mojom::URLLoader> receiver_;
  mojo::Remote<mojom::URLLoaderClient> client_;
  // The network loader of the request, once it has started.
  mojo::Remote<mojom::URLLoader> network_loader_;
  mojo::Receiver<mojom::URLLoaderClient> network_client_{this};
  // What starts the network loader; used once.
  CurlURLLoader::Params network_params_;
  // The request as it stands now, through redirects; never with an Origin
  // header, which the loader writes.
  ResourceRequest request_;
  const url::Origin origin_;
  bool tainted_ = false;
  bool cors_flag_ = false;
  std::optional<net::RedirectInfo> redirect_;
  scoped_refptr<CorsContext> cors_;
  AnnouncePreflight announce_preflight_;
  std::unique_ptr<PreflightLoader> preflight_;
  base::WeakPtrFactory<CorsURLLoader> weak_factory_{this};
};

}  // namespace network::cors

#endif  // PLATFORM_NETWORK_SERVICES_CORS_CORS_URL_LOADER_H_
