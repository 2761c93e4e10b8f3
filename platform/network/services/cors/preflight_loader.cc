/*
 * Sends one OPTIONS request through CurlURLLoader and turns its outcome into a single call of the
 * Done callback. CreatePreflightRequest builds the request, and Start connects the pipes and lets
 * the load go. The client methods then judge the head, a redirect or an early end, and each hands
 * its verdict to Finish. Finish closes the pipes before it reports, and the callback may destroy
 * the loader, so nothing may touch members after it.
 */
#include "platform/network/services/cors/preflight_loader.h"

#include <utility>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/strings/string_number_conversions.h"
#include "platform/base/strings/string_util.h"
#include "platform/base/time/time.h"
#include "platform/network/net/base/net_errors.h"
#include "platform/network/net/http/http_response_headers.h"
#include "platform/network/public/cpp/cors/cors.h"
#include "platform/network/services/curl_url_loader.h"

namespace network::cors {

using mojom::CorsError;
using mojom::CorsErrorStatus;

// static
ResourceRequest PreflightLoader::CreatePreflightRequest(
    const ResourceRequest& request,
    const std::string& origin_header) {
  ResourceRequest preflight;
  preflight.method = "OPTIONS";
  // The fragment is dropped here as it is in the cache's key.
  preflight.url = request.url.GetWithoutRef();
  preflight.referrer = request.referrer;
  preflight.referrer_policy = request.referrer_policy;
  preflight.site_for_cookies = request.site_for_cookies;
  preflight.request_initiator = request.request_initiator;
  preflight.priority = request.priority;
  preflight.mode = kRequestModeCors;
  preflight.destination = request.destination;
  // The preflight itself goes without credentials, even when the actual request will carry them;
  // the actual mode reaches the answer's checks through credentials_mode_.
  preflight.credentials_mode = kCredentialsModeOmit;
  preflight.headers.SetHeader("Accept", "*/*");
  preflight.headers.SetHeader(header_names::kAccessControlRequestMethod,
                              request.method);
  // With names content-type and x-a the header reads "content-type,x-a". When no name needs asking
  // the header is left out altogether.
  const std::vector<std::string> names =
      CorsUnsafeRequestHeaderNames(request.headers);
  if (!names.empty()) {
    preflight.headers.SetHeader(header_names::kAccessControlRequestHeaders,
                                base::JoinString(names, ","));
  }
  preflight.headers.SetHeader("Origin", origin_header);
  return preflight;
}

PreflightLoader::PreflightLoader(ResourceRequest preflight,
                                 int32_t credentials_mode,
                                 int32_t process_id,
                                 scoped_refptr<TransferContext> context,
                                 const AnnouncePreflight& announce,
                                 Done done)
    : preflight_(std::move(preflight)),
      credentials_mode_(credentials_mode),
      process_id_(process_id),
      context_(std::move(context)),
      announce_(announce),
      done_(std::move(done)) {}

PreflightLoader::~PreflightLoader() = default;

void PreflightLoader::Start() {
  CurlURLLoader::Params params;
  // Both pipes are bound before the load starts, so its messages already have somewhere to go.
  params.receiver = loader_.BindNewPipeAndPassReceiver();
  params.client = receiver_.BindNewPipeAndPassRemote();
  params.request = preflight_;
  params.process_id = process_id_;
  params.context = context_;
  // The factory's header client sees the preflight as a load of its own;
  // without one it just goes.
  if (announce_) {
    announce_.Run(preflight_,
                  params.header_client.InitWithNewPipeAndPassReceiver());
  }
  // A load that goes without completing (its context shut down) failed.
  receiver_.set_disconnect_handler(
      base::BindOnce(&PreflightLoader::Finish, base::Unretained(this),
                     net::ERR_FAILED, std::nullopt, nullptr));
  // From here on the outcome arrives through the client methods or the disconnect handler.
  CurlURLLoader::Start(std::move(params));
}

void PreflightLoader::OnReceiveResponse(
    mojom::URLResponseHeadPtr head,
    mojo::ScopedDataPipeConsumerHandle /*body*/) {
  // A head without parsed headers has no status to judge, so it fails like a bad status, but with
  // no code as detail.
  if (!head->headers) {
    Finish(net::OK, CorsErrorStatus(CorsError::kPreflightInvalidStatus),
           nullptr);
    return;
  }
  const int code = head->headers->response_code();
  // Any 2xx will do: 204 passes, while 304 fails with "304" as the error's detail.
  if (code < 200 || code > 299) {
    Finish(net::OK,
           CorsErrorStatus(CorsError::kPreflightInvalidStatus,
                           base::NumberToString(code)),
           nullptr);
    return;
  }
  std::string origin;
  // Read back from the preflight's own headers, so the answer is compared with exactly the origin
  // that was sent.
  preflight_.headers.GetHeader("Origin", &origin);
  if (std::optional<CorsErrorStatus> error =
          CheckAccess(*head->headers, origin, credentials_mode_,
                      /*for_preflight=*/true)) {
    Finish(net::OK, std::move(error), nullptr);
    return;
  }
  std::optional<CorsErrorStatus> error;
  // When the lists do not parse, result is null and error is set; otherwise the reverse. Finish
  // passes on whichever there is.
  std::unique_ptr<PreflightResult> result = PreflightResult::Create(
      credentials_mode_, *head->headers, base::TimeTicks::Now(), &error);
  Finish(net::OK, std::move(error), std::move(result));
}

void PreflightLoader::OnReceiveRedirect(
    const net::RedirectInfo& /*redirect_info*/,
    mojom::URLResponseHeadPtr /*head*/) {
  // A redirect is not followed: the answer has to come from the URL that was asked about.
  Finish(net::OK, CorsErrorStatus(CorsError::kPreflightDisallowedRedirect),
         nullptr);
}

void PreflightLoader::OnComplete(
    const mojom::URLLoaderCompletionStatus& status) {
  // Completion before a head: the load itself failed.
  Finish(status.error_code != net::OK ? status.error_code : net::ERR_FAILED,
         std::nullopt, nullptr);
}

void PreflightLoader::Finish(int net_error,
                             std::optional<CorsErrorStatus> error,
                             std::unique_ptr<PreflightResult> result) {
  // Closing the pipes ends the load; its header client hears so.
  loader_.reset();
  // Resetting the receiver also drops its disconnect handler, so closing the pipes here cannot
  // lead back into Finish.
  receiver_.reset();
  // Running the callback uses it up, so a second call to Finish reports nothing.
  if (done_) {
    // May delete this.
    std::move(done_).Run(net_error, std::move(error), std::move(result));
  }
}

}  // namespace network::cors
