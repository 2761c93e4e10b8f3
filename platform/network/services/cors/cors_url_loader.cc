/*
 * Puts one load between its requester and the network loader and applies the cross-origin rules at
 * each step. The path runs from `Start` through `Begin` and `MaybePreflight` to `StartNetwork`;
 * responses and redirects then come back through the client methods, which check them before
 * passing them on. A redirect stops the flow until `FollowRedirect` rebuilds the request and runs
 * the same flag and preflight steps for the next hop. `cors_flag_` describes the current hop and
 * steers the preflight, the Origin header and the response checks. `Fail` and `Complete` delete
 * the loader, so nothing may touch a member after calling them.
 */
#include "platform/network/services/cors/cors_url_loader.h"

#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/platform_journal.h"
#include "platform/base/time/time.h"
#include "platform/network/net/base/net_errors.h"
#include "platform/network/net/base/network_thread.h"
#include "platform/network/net/http/http_response_headers.h"
#include "platform/network/net/http/http_util.h"
#include "platform/network/net/url_request/redirect_util.h"
#include "platform/network/public/cpp/cors/cors.h"

namespace network::cors {

using mojom::CorsError;
using mojom::CorsErrorStatus;

namespace {

// The method must be an HTTP token, so one with a space such as "GE T" is turned down, and one bad
// header name or value is enough to fail the whole request.
bool IsWellFormed(const ResourceRequest& request) {
  if (!net::HttpUtil::IsToken(request.method)) {
    return false;
  }
  for (const auto& header : request.headers.GetHeaderVector()) {
    if (!net::HttpUtil::IsValidHeaderName(header.key) ||
        !net::HttpUtil::IsValidHeaderValue(header.value)) {
      return false;
    }
  }
  return true;
}

}  // namespace

CorsURLLoader::Params::Params() = default;
CorsURLLoader::Params::Params(Params&&) = default;
CorsURLLoader::Params& CorsURLLoader::Params::operator=(Params&&) = default;
CorsURLLoader::Params::~Params() = default;

// static
bool CorsURLLoader::Applies(const ResourceRequest& request) {
  // The initiator must not be empty because `origin_` is built from it, and the same-origin
  // comparisons rest on that origin.
  return (request.mode == kRequestModeCors ||
          request.mode == kRequestModeSameOrigin) &&
         !request.request_initiator.empty() &&
         (request.url.SchemeIs("http") || request.url.SchemeIs("https"));
}

// static
void CorsURLLoader::Start(Params params) {
  DCHECK(net::NetworkThread::Get()->RunsTasksInCurrentSequence());
  if (params.network.context->is_shut_down()) {
    // Dropping the pipes tells the requester.
    return;
  }
  auto* loader = new CorsURLLoader(std::move(params));
  // `Begin` can end in `Fail`, which deletes the loader, so the pointer must not be used after
  // this call.
  loader->Begin();
}

// Members are set in the order the class declares them: the requester's two pipes are taken out
// first, then the rest of `network` moves into `network_params_`, and `request_` copies its
// request from there. `origin_` in turn reads `request_`, so reordering these fields would read
// unset ones.
CorsURLLoader::CorsURLLoader(Params params)
    : receiver_(this, std::move(params.network.receiver)),
      client_(std::move(params.network.client)),
      network_params_(std::move(params.network)),
      request_(network_params_.request),
      origin_(url::Origin::Create(GURL(request_.request_initiator))),
      cors_(std::move(params.cors)),
      announce_preflight_(std::move(params.announce_preflight)) {
  // Closing either of the requester's pipes ends the load, and with it
  // the network's.
  receiver_.set_disconnect_handler(
      base::BindOnce([](CorsURLLoader* self) { delete self; }, this));
  client_.set_disconnect_handler(
      base::BindOnce([](CorsURLLoader* self) { delete self; }, this));
  // The loader says where the request comes from, never the requester.
  request_.headers.RemoveHeader("Origin");
}

// `weak_factory_` is declared last and so destroyed first, which turns callbacks bound to this
// loader into no-ops before its other members go.
CorsURLLoader::~CorsURLLoader() = default;

void CorsURLLoader::Begin() {
  // A request the network refuses unsent is refused with its own error,
  // never asked about first.
  if (!IsWellFormed(request_)) {
    // `cors_flag_` is still false here, so the request goes out without an Origin header and the
    // network's error comes back through `OnComplete`.
    StartNetwork();
    return;
  }
  if (request_.mode == kRequestModeSameOrigin &&
      !IsSameOrigin(origin_, request_.url)) {
    Fail(CorsErrorStatus(CorsError::kDisallowedByMode));
    return;
  }
  // This has to come before `MaybePreflight` and `StartNetwork`, which both read the flag.
  UpdateCorsFlag();
  MaybePreflight(
      base::BindOnce(&CorsURLLoader::StartNetwork, weak_factory_.GetWeakPtr()));
}

void CorsURLLoader::UpdateCorsFlag() {
  // For a requester at origin A, a URL at B sets the flag unless the access list allows it. Once
  // tainted, even a URL back at A sets it, with the same exception.
  cors_flag_ = (tainted_ || !IsSameOrigin(origin_, request_.url)) &&
               !cors_->origin_access_list().IsAllowed(origin_, request_.url);
}

// The header sent, the access checks and the preflight cache all take their origin from here, so
// they change together when a redirect taints the load.
std::string CorsURLLoader::OriginHeader() const {
  return tainted_ ? std::string("null") : OriginHeaderValue(origin_);
}

void CorsURLLoader::MaybePreflight(base::OnceClosure next) {
  // The tests run from left to right, so the cache is asked only about a flagged request that
  // needs a preflight. A DELETE to the requester's own origin, untainted, stops at the first test
  // and goes straight on.
  if (!cors_flag_ || !NeedsPreflight(request_.method, request_.headers) ||
      cors_->preflight_cache()->CheckIfRequestCanSkipPreflight(
          OriginHeader(), request_.url, request_.credentials_mode,
          request_.method, request_.headers, base::TimeTicks::Now())) {
    std::move(next).Run();
    return;
  }
  // `next` travels inside the completion callback, so the request stays parked until
  // `OnPreflightDone` runs it or drops it on a refusal.
  preflight_ = std::make_unique<PreflightLoader>(
      PreflightLoader::CreatePreflightRequest(request_, OriginHeader()),
      request_.credentials_mode, network_params_.process_id,
      network_params_.context, announce_preflight_,
      base::BindOnce(&CorsURLLoader::OnPreflightDone,
                     weak_factory_.GetWeakPtr(), std::move(next)));
  preflight_->Start();
}

void CorsURLLoader::OnPreflightDone(base::OnceClosure next,
                                    int net_error,
                                    std::optional<CorsErrorStatus> error,
                                    std::unique_ptr<PreflightResult> result) {
  preflight_.reset();
  // This records the outcome before the method and headers are checked, so an "ok" entry can still
  // be followed by a refusal from `Fail`.
  base::PlatformJournal::Record("network.cors-preflight(" + request_.method +
                                " " + request_.url.spec() + " -> " +
                                (error ? DescribeError(*error)
                                 : net_error != net::OK
                                     ? net::ErrorToString(net_error)
                                     : "ok") +
                                ")");
  if (net_error != net::OK) {
    Complete(mojom::URLLoaderCompletionStatus(net_error));
    return;
  }
  // `result` is read only when there was neither a network error nor a CORS error, and it must not
  // be null then. The first refusal stands: headers are not checked once the method has failed.
  if (!error) {
    error = result->EnsureAllowedCrossOriginMethod(request_.method);
  }
  if (!error) {
    error = result->EnsureAllowedCrossOriginHeaders(request_.headers);
  }
  if (error) {
    Fail(*error);
    return;
  }
  // Only an answer that passed both checks gets here, so a refused one is never stored. `result`
  // is given away and must not be used below.
  cors_->preflight_cache()->AppendEntry(
      OriginHeader(), request_.url, std::move(result), base::TimeTicks::Now());
  std::move(next).Run();
}

void CorsURLLoader::StartNetwork() {
  // The constructor already took the requester's pipes out of these params, so fresh ones are
  // bound below, which puts this loader in the middle. The request is replaced by `request_`,
  // which may have changed since the constructor, for instance in its priority.
  CurlURLLoader::Params params = std::move(network_params_);
  params.request = request_;
  if (cors_flag_) {
    params.request.headers.SetHeader("Origin", OriginHeader());
  }
  params.receiver = network_loader_.BindNewPipeAndPassReceiver();
  params.client = network_client_.BindNewPipeAndPassRemote();
  // A network loader that goes without completing (its context shut down)
  // takes this one with it, as it would have the requester's pipes.
  network_client_.set_disconnect_handler(
      base::BindOnce([](CorsURLLoader* self) { delete self; }, this));
  CurlURLLoader::Start(std::move(params));
}

void CorsURLLoader::OnReceiveResponse(mojom::URLResponseHeadPtr head,
                                      mojo::ScopedDataPipeConsumerHandle body) {
  if (cors_flag_) {
    // A head without headers counts as lacking the allow-origin header. That also makes
    // `*head->headers` further down valid, since a null one has already failed.
    std::optional<CorsErrorStatus> error =
        head->headers ? CheckAccess(*head->headers, OriginHeader(),
                                    request_.credentials_mode,
                                    /*for_preflight=*/false)
                      : CorsErrorStatus(CorsError::kMissingAllowOriginHeader);
    if (error) {
      Fail(*error);
      return;
    }
    head->response_type = mojom::FetchResponseType::kCors;
    head->cors_exposed_header_names =
        ExposedHeaderNames(*head->headers, request_.credentials_mode);
  } else {
    head->response_type = mojom::FetchResponseType::kBasic;
    head->cors_exposed_header_names.clear();
  }
  client_->OnReceiveResponse(std::move(head), std::move(body));
}

void CorsURLLoader::OnReceiveRedirect(const net::RedirectInfo& redirect_info,
                                      mojom::URLResponseHeadPtr head) {
  // Until `FollowRedirect` runs, `cors_flag_` and `request_.url` still describe the hop that sent
  // this redirect, so the access check judges that hop and `next` is judged separately.
  const GURL& next = redirect_info.new_url;
  if (cors_flag_) {
    std::optional<CorsErrorStatus> error =
        head->headers ? CheckAccess(*head->headers, OriginHeader(),
                                    request_.credentials_mode,
                                    /*for_preflight=*/false)
                      : CorsErrorStatus(CorsError::kMissingAllowOriginHeader);
    if (error) {
      Fail(*error);
      return;
    }
  }
  if (request_.mode == kRequestModeSameOrigin && !IsSameOrigin(origin_, next)) {
    Fail(CorsErrorStatus(CorsError::kDisallowedByMode));
    return;
  }
  // Credentials in a URL of another origin would go unasked.
  if ((!next.username().empty() || !next.password().empty()) &&
      (cors_flag_ || !IsSameOrigin(origin_, next))) {
    Fail(CorsErrorStatus(CorsError::kRedirectContainsCredentials));
    return;
  }
  // Past a hop from one foreign origin to another, the requester's origin
  // no longer speaks for the request.
  if (!IsSameOrigin(url::Origin::Create(request_.url), next) &&
      !IsSameOrigin(origin_, request_.url)) {
    // With a requester at A, a hop from A to B leaves the load untainted, as `request_.url` was
    // still A's. A further hop from B to C taints it, and so does one from B back to A. Nothing
    // clears it again.
    tainted_ = true;
  }
  // A stored redirect marks the load as waiting, which is what `FollowRedirect` tests for.
  redirect_ = redirect_info;
  head->response_type = cors_flag_ ? mojom::FetchResponseType::kCors
                                   : mojom::FetchResponseType::kBasic;
  head->cors_exposed_header_names.clear();
  client_->OnReceiveRedirect(redirect_info, std::move(head));
}

void CorsURLLoader::FollowRedirect(
    const std::vector<std::string>& removed_headers,
    const net::HttpRequestHeaders& modified_headers,
    const net::HttpRequestHeaders& modified_cors_exempt_headers,
    const std::optional<GURL>& new_url) {
  if (!redirect_ || !network_loader_) {
    // Not waiting for one: the requester's mistake, ignored.
    return;
  }
  // Emptying `redirect_` makes a second `FollowRedirect` for the same hop fall into the early
  // return above.
  net::RedirectInfo info = std::move(*redirect_);
  redirect_.reset();
  if (new_url && new_url->is_valid()) {
    info.new_url = *new_url;
  }
  // The requester's changes are copied so that an Origin among them can be dropped before they
  // reach either `request_` or the network loader.
  net::HttpRequestHeaders modified = modified_headers;
  modified.RemoveHeader("Origin");
  bool clear_body = false;
  net::RedirectUtil::UpdateHttpRequest(request_.url, request_.method, info,
                                       removed_headers, modified,
                                       &request_.headers, &clear_body);
  request_.url = info.new_url;
  request_.method = info.new_method;
  // `OnReceiveRedirect` checked the server's target, but `new_url` may have replaced it, so the
  // mode's rule is applied again to the final URL.
  if (request_.mode == kRequestModeSameOrigin &&
      !IsSameOrigin(origin_, request_.url)) {
    Fail(CorsErrorStatus(CorsError::kDisallowedByMode));
    return;
  }
  UpdateCorsFlag();
  if (cors_flag_) {
    // Set only on the copy, and after `request_.headers` was updated, so `request_` stays free of
    // an Origin header.
    modified.SetHeader("Origin", OriginHeader());
  }
  // The next hop may need asking first, as a new request would.
  MaybePreflight(base::BindOnce(&CorsURLLoader::FollowNetworkRedirect,
                                weak_factory_.GetWeakPtr(), removed_headers,
                                std::move(modified),
                                modified_cors_exempt_headers, new_url));
}

void CorsURLLoader::FollowNetworkRedirect(
    std::vector<std::string> removed_headers,
    net::HttpRequestHeaders modified_headers,
    net::HttpRequestHeaders modified_cors_exempt,
    std::optional<GURL> new_url) {
  // `network_loader_` is still bound here: `FollowRedirect` checked it, and only `Complete` resets
  // it, deleting this loader and voiding the weak pointer that leads here.
  network_loader_->FollowRedirect(removed_headers, modified_headers,
                                  modified_cors_exempt, new_url);
}

void CorsURLLoader::PauseReadingBodyFromNet() {
  if (network_loader_) {
    network_loader_->PauseReadingBodyFromNet();
  }
}

void CorsURLLoader::ResumeReadingBodyFromNet() {
  if (network_loader_) {
    network_loader_->ResumeReadingBodyFromNet();
  }
}

void CorsURLLoader::SetPriority(int32_t priority, int32_t intra_priority) {
  if (network_loader_) {
    network_loader_->SetPriority(priority, intra_priority);
    return;
  }
  // Before the network loader starts, the new priority is kept in `request_`, which `StartNetwork`
  // copies. A value outside the idle to highest range is ignored, and `intra_priority` is not
  // kept.
  if (priority >= kRequestPriorityIdle && priority <= kRequestPriorityHighest) {
    request_.priority = priority;
  }
}

void CorsURLLoader::OnComplete(const mojom::URLLoaderCompletionStatus& status) {
  Complete(status);
}

void CorsURLLoader::OnUploadProgress(int64_t current_position,
                                     int64_t total_size,
                                     OnUploadProgressCallback ack) {
  // The requester's own `ack` is handed on, so its reply does not pass through this loader.
  client_->OnUploadProgress(current_position, total_size, std::move(ack));
}

// The requester sees the general ERR_FAILED, with the particular reason in `cors_error_status`.
// Callers must return at once, as this ends in `Complete`.
void CorsURLLoader::Fail(const CorsErrorStatus& error) {
  base::PlatformJournal::Record("network.cors-refused(" + request_.method +
                                " " + request_.url.spec() + ": " +
                                DescribeError(error) + ")");
  mojom::URLLoaderCompletionStatus status(net::ERR_FAILED);
  status.cors_error_status = error;
  Complete(status);
}

// Work in progress is dropped first, so neither the preflight nor the network loader can report to
// a load that is ending. `status` is copied because a missing completion time is filled in.
void CorsURLLoader::Complete(const mojom::URLLoaderCompletionStatus& status) {
  preflight_.reset();
  network_loader_.reset();
  network_client_.reset();
  mojom::URLLoaderCompletionStatus completed = status;
  if (completed.completion_time.is_null()) {
    completed.completion_time = base::TimeTicks::Now();
  }
  if (client_.is_connected()) {
    client_->OnComplete(completed);
  }
  delete this;
}

}  // namespace network::cors
