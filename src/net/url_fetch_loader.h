#ifndef SRC_NET_URL_FETCH_LOADER_H_
#define SRC_NET_URL_FETCH_LOADER_H_

#include <memory>
#include <string_view>

#include "platform/base/functional/callback.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/base/values.h"
#include "platform/mojo/bindings/pending.h"
#include "platform/mojo/bindings/receiver.h"
#include "platform/mojo/bindings/remote.h"
#include "platform/network/public/cpp/simple_url_loader.h"
#include "platform/network/public/mojom/url_loader.h"

namespace vireo {

// Serves a load by making another request through a session's factory and
// passing its head and body on, one piece in flight at a time. Owns itself
// and ends with `Complete`; the requester closing its end completes it
// with -2. Lives on one sequence.
class UrlFetchLoader : public network::mojom::URLLoader,
                       public network::SimpleURLLoaderStreamConsumer {
 public:
  // Bound to the requester's pipes; nothing starts until `Start`.
  static base::WeakPtr<UrlFetchLoader> Create(
      mojo::PendingReceiver<network::mojom::URLLoader> loader,
      mojo::PendingRemote<network::mojom::URLLoaderClient> client);

  UrlFetchLoader(const UrlFetchLoader&) = delete;
  UrlFetchLoader& operator=(const UrlFetchLoader&) = delete;

  // `factory` need only live through the call. `upload` with a string
  // "data" and a string "contentType" gives the request that body.
  void Start(network::mojom::URLLoaderFactory* factory,
             std::unique_ptr<network::ResourceRequest> request,
             int32_t traffic_annotation,
             base::Value::Dict upload);
  // The single way out: the completion, then deletion.
  void Complete(int error);

  // network::mojom::URLLoader: the fetch follows its own redirects.
  void FollowRedirect(const std::vector<std::string>& /*removed_headers*/,
                      const net::HttpRequestHeaders& /*modified_headers*/,
                      const net::HttpRequestHeaders& /*modified_cors_exempt*/,
                      const std::optional<GURL>& /*new_url*/) override {}
  void SetPriority(int32_t /*priority*/, int32_t /*intra_priority*/) override {}

  // network::SimpleURLLoaderStreamConsumer:
  void OnDataReceived(std::string_view data, base::OnceClosure resume) override;
  void OnComplete(bool success) override;
  void OnRetry(base::OnceClosure /*start_retry*/) override {}

 private:
  friend std::default_delete<UrlFetchLoader>;

  UrlFetchLoader(mojo::PendingReceiver<network::mojom::URLLoader> loader,
                 mojo::PendingRemote<network::mojom::URLLoaderClient> client);
  ~UrlFetchLoader() override;

  void HandleResponseStarted(const GURL& final_url,
                             const network::mojom::URLResponseHead& head);
  void HandleChunkWritten(base::OnceClosure resume, bool written);

  mojo::Receiver<network::mojom::URLLoader> receiver_;
  mojo::Remote<network::mojom::URLLoaderClient> client_;
  mojo::ScopedDataPipeProducerHandle producer_;
  std::unique_ptr<network::SimpleURLLoader> fetch_;
  base::WeakPtrFactory<UrlFetchLoader> weak_factory_{this};
};

}  // namespace vireo

#endif  // SRC_NET_URL_FETCH_LOADER_H_
