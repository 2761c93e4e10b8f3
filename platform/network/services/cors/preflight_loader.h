#ifndef PLATFORM_NETWORK_SERVICES_CORS_PREFLIGHT_LOADER_H_
#define PLATFORM_NETWORK_SERVICES_CORS_PREFLIGHT_LOADER_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/functional/callback.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/mojo/bindings/pending.h"
#include "platform/mojo/bindings/receiver.h"
#include "platform/mojo/bindings/remote.h"
#include "platform/network/public/mojom/cors.h"
#include "platform/network/public/mojom/url_loader.h"
#include "platform/network/services/cors/preflight_result.h"
#include "platform/network/services/transfer_context.h"

namespace network::cors {

// Hands a preflight's header-client pipe to the factory's header client,
// on the factory's sequence.
using AnnouncePreflight = base::RepeatingCallback<void(
    const ResourceRequest& preflight,
    mojo::PendingReceiver<mojom::TrustedHeaderClient> header_client)>;

// One OPTIONS preflight on the network thread: asks the server whether
// a request may go, checks the answer's status and CORS headers, and reads
// its lists. The load ends once its head is judged; the body is never
// read. Owned by the loader that waits for it.
class PreflightLoader : public mojom::URLLoaderClient {
 public:
  // `net_error` is the load's own failure, else `error` the answer's; with
  // neither, `result` holds the answer.
  using Done =
      base::OnceCallback<void(int net_error,
                              std::optional<mojom::CorsErrorStatus> error,
                              std::unique_ptr<PreflightResult> result)>;

  // The preflight of `request` from `origin_header`: OPTIONS without
  // credentials, naming the method and the headers that need asking.
  static ResourceRequest CreatePreflightRequest(
      const ResourceRequest& request,
      const std::string& origin_header);

  PreflightLoader(ResourceRequest preflight,
                  int32_t credentials_mode,
                  int32_t process_id,
                  scoped_refptr<TransferContext> context,
                  const AnnouncePreflight& announce,
                  Done done);
  PreflightLoader(const PreflightLoader&) = delete;
  PreflightLoader& operator=(const PreflightLoader&) = delete;
  ~PreflightLoader() override;

  void Start();

  // mojom::URLLoaderClient:
  void OnReceiveResponse(mojom::URLResponseHeadPtr head,
                         mojo::ScopedDataPipeConsumerHandle body) override;
  void OnReceiveRedirect(const net::RedirectInfo& redirect_info,
                         mojom::URLResponseHeadPtr head) override;
  void OnComplete(const mojom::URLLoaderCompletionStatus& status) override;

 private:
  void Finish(int net_error,
              std::optional<mojom::CorsErrorStatus> error,
              std::unique_ptr<PreflightResult> result);

  const ResourceRequest preflight_;
  // The actual request's: it decides whether "*" is a wildcard.
  const int32_t credentials_mode_;
  const int32_t process_id_;
  scoped_refptr<TransferContext> context_;
  AnnouncePreflight announce_;
  Done done_;
  mojo::Remote<mojom::URLLoader> loader_;
  mojo::Receiver<mojom::URLLoaderClient> receiver_{this};
};

}  // namespace network::cors

#endif  // PLATFORM_NETWORK_SERVICES_CORS_PREFLIGHT_LOADER_H_
