/*
 * Relays one load between its client and the network service, stopping at listener stages before
 * the request, before its headers are sent and when response headers arrive. With the trusted
 * header client, the network request starts first and the header stages run from its callbacks;
 * without it, they run before the loader is started and after it has answered. A stage answers at
 * once or returns ERR_IO_PENDING and later runs a continuation bound to a weak pointer. Completion
 * and failure end in DropRequest, which destroys the loader, so no member may be touched after
 * either.
 */
#include "src/net/proxying_url_loader.h"

#include <cstdio>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/network/net/base/net_errors.h"
#include "platform/network/net/url_request/redirect_util.h"
#include "platform/network/url/origin.h"
#include "src/net/web_request_names.h"
#include "src/net/web_request_stage_handler.h"

namespace vireo {

namespace {

// Load options: a synchronous load; the load shows its headers to the
// trusted header client.
constexpr uint32_t kSynchronousLoad = 4;
constexpr uint32_t kUseHeaderClient = 16;
// A preflight has no requester's annotation.
constexpr int32_t kNoTrafficAnnotation = -1;

// Opaque origins match nothing, not even each other. Comparing text alone would be wrong for them,
// since they all serialize to "null".
bool SameOrigin(const url::Origin& a, const url::Origin& b) {
  return !a.opaque() && !b.opaque() && a.Serialize() == b.Serialize();
}

// The client takes ownership of the head it is sent, while head_ is still needed here for response
// info, hence a copy. A missing head becomes an empty one.
network::mojom::URLResponseHeadPtr CopyHead(
    const network::mojom::URLResponseHeadPtr& head) {
  return head ? std::make_unique<network::mojom::URLResponseHead>(*head)
              : std::make_unique<network::mojom::URLResponseHead>();
}

}  // namespace

// Writes the block in wire form, with repeated names kept on separate lines. A 200 response with
// one header gives "HTTP/1.1 200 OK\r\nA: 1\r\n\r\n"; the last empty line ends the block.
std::string ToRawHeaderText(const net::HttpResponseHeaders& headers) {
  std::string text = headers.GetStatusLine() + "\r\n";
  size_t iter = 0;
  std::string name;
  std::string value;
  while (headers.EnumerateHeaderLines(&iter, &name, &value)) {
    text += name + ": " + value + "\r\n";
  }
  return text + "\r\n";
}

// Serves ordinary loads. A network request id of 0 switches the extra headers off, which also
// keeps the header client out of use in RefreshRequestInfo. Nothing is sent until Restart is
// called.
ProxyingUrlLoader::ProxyingUrlLoader(
    ProxyingUrlLoaderFactory* factory,
    WebRequestStageHandler* stages,
    uint64_t request_id,
    int32_t frame_routing_id,
    int32_t network_request_id,
    uint32_t options,
    const network::ResourceRequest& request,
    int32_t traffic_annotation,
    mojo::PendingReceiver<network::mojom::URLLoader> loader,
    mojo::PendingRemote<network::mojom::URLLoaderClient> client)
    : factory_(factory),
      stages_(stages),
      request_(request),
      initial_initiator_(request.request_initiator),
      request_id_(request_id),
      network_request_id_(network_request_id),
      frame_routing_id_(frame_routing_id),
      options_(options),
      traffic_annotation_(traffic_annotation),
      head_(std::make_unique<network::mojom::URLResponseHead>()),
      is_preflight_(false),
      has_extra_headers_(network_request_id != 0) {
  loader_receiver_.Bind(std::move(loader));
  client_.Bind(std::move(client));
  // Losing either pipe to the requester fails the load with ERR_ABORTED. The weak pointer turns a
  // late notice into a no-op once the loader is gone.
  auto abort = [](base::WeakPtr<ProxyingUrlLoader> self) {
    if (self) {
      self->FailRequest(net::ERR_ABORTED);
    }
  };
  loader_receiver_.set_disconnect_handler(
      base::BindOnce(abort, weak_factory_.GetWeakPtr()));
  client_.set_disconnect_handler(
      base::BindOnce(abort, weak_factory_.GetWeakPtr()));
}

// Serves CORS preflights. No loader or client pipe is bound, so the header client is the sole
// channel; this is why the shared methods test client_ and the network endpoints before using
// them.
ProxyingUrlLoader::ProxyingUrlLoader(ProxyingUrlLoaderFactory* factory,
                                     WebRequestStageHandler* stages,
                                     uint64_t request_id,
                                     int32_t frame_routing_id,
                                     const network::ResourceRequest& request)
    : factory_(factory),
      stages_(stages),
      request_(request),
      initial_initiator_(request.request_initiator),
      request_id_(request_id),
      network_request_id_(0),
      frame_routing_id_(frame_routing_id),
      options_(0),
      traffic_annotation_(kNoTrafficAnnotation),
      is_preflight_(true),
      has_extra_headers_(true) {}

// The stages were handed pointers to info_, so they are told to forget it while it still exists.
ProxyingUrlLoader::~ProxyingUrlLoader() {
  if (info_) {
    stages_->ForgetRequestInfo(*info_);
  }
  // The network service never waits for an answer that cannot come.
  if (before_send_headers_answer_) {
    std::move(before_send_headers_answer_).Run(net::ERR_ABORTED, std::nullopt);
  }
  if (headers_received_answer_) {
    std::move(headers_received_answer_)
        .Run(net::ERR_ABORTED, std::nullopt, std::nullopt);
  }
}

// The info must be made first: the stages dereference info_, and the choice of path depends on
// uses_header_client_, which is set along with it.
void ProxyingUrlLoader::Restart() {
  RefreshRequestInfo();
  RunBeforeRequestStage();
}

void ProxyingUrlLoader::OnLoaderCreated(
    mojo::PendingReceiver<network::mojom::TrustedHeaderClient> receiver) {
  BindHeaderClient(std::move(receiver));
}

void ProxyingUrlLoader::BindHeaderClient(
    mojo::PendingReceiver<network::mojom::TrustedHeaderClient> receiver) {
  // A bound receiver cannot be bound again, so an earlier pipe is dropped first.
  header_client_.reset();
  header_client_.Bind(std::move(receiver));
  if (is_preflight_) {
    // The preflight's only link to the network: once it closes, no answer
    // or completion can come.
    header_client_.set_disconnect_handler(base::BindOnce(
        [](base::WeakPtr<ProxyingUrlLoader> self) {
          if (self) {
            self->FailRequest(net::ERR_ABORTED);
          }
        },
        weak_factory_.GetWeakPtr()));
  }
}

// Runs at the start and again for every followed redirect, so the info describes the current hop
// while the request id stays the same. The first initiator is put back in the copy because
// RedirectFromListener may have made the one in request_ opaque.
void ProxyingUrlLoader::RefreshRequestInfo() {
  extensions::WebRequestInfoInitParams params;
  params.id = request_id_;
  params.render_process_id = factory_->render_process_id();
  params.frame_routing_id = frame_routing_id_;
  params.request = request_;
  params.request.request_initiator = initial_initiator_;
  params.is_download = false;
  params.is_async = !(options_ & kSynchronousLoad);
  params.is_service_worker_script =
      factory_->factory_type() == kServiceWorkerScriptFactoryType;
  params.navigation_id = factory_->navigation_id();
  info_.emplace(params);
  // All three conditions must hold. An ordinary load with network request id 0 goes without the
  // header client even when the factory has one.
  uses_header_client_ = factory_->has_header_client() &&
                        (is_preflight_ || network_request_id_ != 0) &&
                        has_extra_headers_;
}

// One continuation serves both immediate and delayed answers. With the header client it starts the
// network request, and the send-headers stage waits for OnBeforeSendHeaders; without it, the
// send-headers stage comes next and the network request follows.
void ProxyingUrlLoader::RunBeforeRequestStage() {
  auto continuation = [](base::WeakPtr<ProxyingUrlLoader> self, bool start,
                         int error) {
    if (!self) {
      return;
    }
    if (start) {
      self->StartNetworkRequest(error);
    } else {
      self->RunBeforeSendHeadersStage(error);
    }
  };
  const bool start = uses_header_client_;
  // Cleared so that a redirect chosen on an earlier hop is not taken again.
  redirect_url_ = GURL();
  const int result = stages_->HandleBeforeRequest(
      &*info_, request_,
      base::BindOnce(continuation, weak_factory_.GetWeakPtr(), start),
      &redirect_url_);
  // While a listener decides, messages from the network are held in their pipes so that they
  // cannot overtake its answer.
  if (result == net::ERR_IO_PENDING) {
    PauseEndpoints(/*header_client_too=*/true);
    return;
  }
  continuation(weak_factory_.GetWeakPtr(), start, result);
}

void ProxyingUrlLoader::RunBeforeSendHeadersStage(int error) {
  if (error != net::OK) {
    FailRequest(error);
    return;
  }
  // Without the header client this is the first step after the before-request stage, so its
  // redirect is taken here. With it, StartNetworkRequest has already dealt with that.
  if (!uses_header_client_ && !redirect_url_.spec().empty()) {
    RedirectFromListener();
    return;
  }
  ResumeNetworkClient();
  // The stage gets request_.headers to edit in place. A delayed answer also brings the names it
  // removed and set, which RunSendHeadersStage needs for a redirect being followed.
  const int result = stages_->HandleBeforeSendHeaders(
      &*info_, request_,
      base::BindOnce(&ProxyingUrlLoader::RunSendHeadersStage,
                     weak_factory_.GetWeakPtr()),
      &request_.headers);
  if (result == net::ERR_IO_PENDING) {
    return;
  }
  RunSendHeadersStage({}, {}, result);
}

// Passes the final headers on by one of three routes: as the answer to the waiting header client,
// merged into a deferred redirect, or as part of a new network request.
void ProxyingUrlLoader::RunSendHeadersStage(
    const std::set<std::string>& removed_names,
    const std::set<std::string>& set_names,
    int error) {
  if (error != net::OK) {
    FailRequest(error);
    return;
  }
  if (uses_header_client_) {
    if (before_send_headers_answer_) {
      std::move(before_send_headers_answer_).Run(net::OK, request_.headers);
    }
  } else if (deferred_follow_redirect_) {
    // FollowRedirect held this back so that listener changes could be added. If the client removed
    // header A and a listener removed B, the network is told to remove both.
    std::unique_ptr<DeferredFollowRedirect> deferred =
        std::move(deferred_follow_redirect_);
    deferred->removed_headers.insert(deferred->removed_headers.end(),
                                     removed_names.begin(),
                                     removed_names.end());
    // The stage reports names without values, so the values are read from the edited headers. A
    // name that is no longer there is skipped.
    for (const std::string& name : set_names) {
      std::string value;
      if (request_.headers.GetHeader(name, &value)) {
        deferred->modified_headers.SetHeader(name, value);
      }
    }
    if (network_loader_.is_bound()) {
      network_loader_->FollowRedirect(
          deferred->removed_headers, deferred->modified_headers,
          deferred->modified_cors_exempt_headers, deferred->new_url);
    }
  }
  ResumeNetworkClient();
  stages_->NotifySendHeaders(&*info_, request_, request_.headers);
  // After a deferred redirect the network loader is still bound, so this call returns early there
  // and no second load is created.
  if (!uses_header_client_) {
    StartNetworkRequest(net::OK);
  }
}

void ProxyingUrlLoader::StartNetworkRequest(int error) {
  if (error != net::OK) {
    FailRequest(error);
    return;
  }
  // With the header client, a before-request redirect is taken here, before a loader is created. A
  // preflight has no client that could follow a redirect, so it fails instead.
  if (uses_header_client_ && !redirect_url_.spec().empty()) {
    if (is_preflight_) {
      FailRequest(net::ERR_FAILED);
    } else {
      RedirectFromListener();
    }
    return;
  }
  // Undoes the pauses made in RunBeforeRequestStage; messages held in the pipes are delivered from
  // here on.
  ResumeNetworkClient();
  if (header_client_.is_bound()) {
    header_client_.Resume();
  }
  // A preflight has no loader of its own, and a followed redirect goes on with the loader already
  // bound.
  if (is_preflight_ || network_loader_.is_bound()) {
    return;
  }
  network::mojom::URLLoaderFactory* target = factory_->target_factory();
  if (!target) {
    // Nothing will ever answer: end the request now.
    FailRequest(net::ERR_FAILED);
    return;
  }
  // The flags are separate bits: a synchronous load with extra headers gets 4 | 16 = 20.
  const uint32_t options =
      options_ | (has_extra_headers_ ? kUseHeaderClient : 0u);
  target->CreateLoaderAndStart(network_loader_.BindNewPipeAndPassReceiver(),
                               network_request_id_, options, request_,
                               network_client_.BindNewPipeAndPassRemote(),
                               traffic_annotation_);
}

// Answers the client with a made-up redirect response. The network endpoints are closed first, so
// nothing more arrives for the old URL and a new loader is created once the client follows.
void ProxyingUrlLoader::RedirectFromListener() {
  ResetNetwork();
  net::RedirectInfo redirect;
  // 307 keeps method and body: a POST stays a POST, and FinishRedirect drops the body just for
  // GET.
  redirect.status_code = 307;
  redirect.new_method = request_.method;
  redirect.new_url = redirect_url_;
  redirect.new_site_for_cookies = redirect_url_;

  const std::string spec = redirect_url_.spec();
  // sizeof counts the format's closing zero, and the extra 16 leaves room for the status digits.
  // snprintf is given the buffer size, so it cannot write past the end.
  std::vector<char> raw(sizeof(web_request_names::kListenerRedirectFormat) +
                        spec.size() + 16);
  std::snprintf(raw.data(), raw.size(),
                web_request_names::kListenerRedirectFormat,
                redirect.status_code, spec.c_str());

  const url::Origin request_origin = url::Origin::Create(request_.url);
  // With initiator A, a request to B and a redirect to C, the initiator becomes opaque and
  // serializes as "null". It stays as it is when the initiator is B or the redirect remains within
  // B.
  if (!request_.request_initiator.empty() &&
      !SameOrigin(url::Origin::Create(redirect_url_), request_origin) &&
      request_.request_initiator != request_origin.Serialize()) {
    // A cross-origin hop the page did not start from its own origin.
    request_.request_initiator = url::Origin().Serialize();
  }
  head_ = std::make_unique<network::mojom::URLResponseHead>();
  head_->headers = base::MakeRefCounted<net::HttpResponseHeaders>(raw.data());
  FinishRedirect(redirect, net::OK);
}

void ProxyingUrlLoader::OnBeforeSendHeaders(
    const net::HttpRequestHeaders& headers,
    OnBeforeSendHeadersCallback callback) {
  if (!uses_header_client_) {
    std::move(callback).Run(net::OK, std::nullopt);
    return;
  }
  // The network's header set replaces ours, so listeners see what is about to be sent. The
  // callback is stored before the stage runs because RunSendHeadersStage may answer through it at
  // once.
  request_.headers = headers;
  before_send_headers_answer_ = std::move(callback);
  RunBeforeSendHeadersStage(net::OK);
}

void ProxyingUrlLoader::OnHeadersReceived(
    const std::string& headers,
    const net::IPEndPoint& remote_endpoint,
    OnHeadersReceivedCallback callback) {
  if (!uses_header_client_) {
    std::move(callback).Run(net::OK, std::nullopt, std::nullopt);
    return;
  }
  // Stored first for the same reason: an immediate stage answer reaches FinishHeaderOverride
  // within this call. The head made below has just headers and endpoint; OnReceiveResponse or
  // OnReceiveRedirect brings the rest later.
  headers_received_answer_ = std::move(callback);
  head_ = std::make_unique<network::mojom::URLResponseHead>();
  head_->headers = base::MakeRefCounted<net::HttpResponseHeaders>(headers);
  head_->remote_endpoint = remote_endpoint;
  RunHeadersReceivedStage(base::BindOnce(
      &ProxyingUrlLoader::FinishHeaderOverride, weak_factory_.GetWeakPtr()));
}

// Shared by both paths; the continuation decides what follows. Overrides from an earlier response
// are cleared and the new response is recorded in the info before listeners are asked.
void ProxyingUrlLoader::RunHeadersReceivedStage(
    base::OnceCallback<void(int)> continuation) {
  override_headers_ = nullptr;
  redirect_url_ = GURL();
  AddResponseInfo();
  // One half goes to the stages, the other runs here when they answer at
  // once; whichever runs first takes the continuation.
  struct Shared : public base::RefCounted<Shared> {
    base::OnceCallback<void(int)> continuation;

   private:
    friend class base::RefCounted<Shared>;
    ~Shared() = default;
  };
  auto shared = base::MakeRefCounted<Shared>();
  shared->continuation = std::move(continuation);
  auto run = [](scoped_refptr<Shared> shared, int error) {
    if (shared->continuation) {
      std::move(shared->continuation).Run(error);
    }
  };
  const int result = stages_->HandleHeadersReceived(
      &*info_, request_, base::BindOnce(run, shared),
      head_ ? head_->headers.get() : nullptr, &override_headers_,
      &redirect_url_);
  if (result == net::ERR_IO_PENDING) {
    // Keeps later messages, such as completion, from overtaking the listener's answer. The
    // matching resume is in the continuations.
    if (network_client_.is_bound()) {
      network_client_.Pause();
    }
    return;
  }
  run(shared, result);
}

void ProxyingUrlLoader::FinishHeaderOverride(int error) {
  if (error != net::OK) {
    FailRequest(error);
    return;
  }
  std::optional<std::string> text;
  // The override is sent to the network as raw text and also kept in head_, from where
  // OnReceiveResponse or OnReceiveRedirect copies it to the client's head. Without an override the
  // text stays empty and the headers stand.
  if (override_headers_) {
    text = ToRawHeaderText(*override_headers_);
    if (uses_header_client_ && head_) {
      head_->headers = override_headers_;
    }
  }
  if (headers_received_answer_) {
    std::move(headers_received_answer_).Run(net::OK, text, std::nullopt);
  }
  // Already applied, so FinishResponseStarted must not find it and act on it a second time.
  override_headers_ = nullptr;
  if (is_preflight_) {
    AddResponseInfo();
    // A preflight that met a proxy's challenge stays until the network
    // lets it go.
    if (info_->response_code == 407) {
      return;
    }
    stages_->NotifyResponseStarted(&*info_, request_);
    stages_->NotifyCompleted(&*info_, request_, net::OK);
    factory_->DropRequest(network_request_id_, request_id_);
    return;
  }
  ResumeNetworkClient();
}

void ProxyingUrlLoader::OnReceiveResponse(
    network::mojom::URLResponseHeadPtr head,
    mojo::ScopedDataPipeConsumerHandle body) {
  // Kept in a member because a listener may delay the answer well past this call.
  body_ = std::move(body);
  // The stage already ran on the raw headers, so those, with any override, are put into the full
  // head and the stage is not run again.
  if (uses_header_client_) {
    if (head_ && head_->headers) {
      head->headers = head_->headers;
    }
    head_ = std::move(head);
    FinishResponseStarted(net::OK);
    return;
  }
  head_ = std::move(head);
  RunHeadersReceivedStage(base::BindOnce(
      &ProxyingUrlLoader::FinishResponseStarted, weak_factory_.GetWeakPtr()));
}

void ProxyingUrlLoader::FinishResponseStarted(int error) {
  if (error != net::OK) {
    FailRequest(error);
    return;
  }
  // Reached with an override just when the header client is not in use. The network has already
  // treated this as a final response, so a redirect made by a listener has to be carried out here.
  if (override_headers_) {
    head_->headers = override_headers_;
    std::string location;
    if (net::IsRedirectResponseCode(override_headers_->response_code()) &&
        override_headers_->GetNormalizedHeader("Location", &location)) {
      // A relative Location reads against the request's URL.
      net::RedirectInfo resolved = net::ComputeRedirectInfo(
          request_.method, request_.url, request_.site_for_cookies,
          request_.referrer.spec(), request_.referrer_policy,
          override_headers_->response_code(), location);
      if (!resolved.new_url.is_valid()) {
        FailRequest(net::ERR_FAILED);
        return;
      }
      // From the resolved redirect just the URL is used. The network endpoints are closed below,
      // so the response being replaced sends nothing further.
      net::RedirectInfo redirect;
      redirect.status_code = override_headers_->response_code();
      redirect.new_method = request_.method;
      redirect.new_url = resolved.new_url;
      redirect.new_site_for_cookies = resolved.new_url;
      override_headers_ = nullptr;
      ResetNetwork();
      FinishRedirect(redirect, net::OK);
      return;
    }
  }
  // Recorded again because the headers may have been replaced since the stage ran.
  AddResponseInfo();
  ResumeNetworkClient();
  stages_->NotifyResponseStarted(&*info_, request_);
  if (client_.is_bound()) {
    client_->OnReceiveResponse(CopyHead(head_), std::move(body_));
  }
}

void ProxyingUrlLoader::OnReceiveRedirect(
    const net::RedirectInfo& redirect_info,
    network::mojom::URLResponseHeadPtr head) {
  // As with a response, the header client path has been through the stage already and just carries
  // its headers over.
  if (uses_header_client_) {
    if (head_ && head_->headers) {
      head->headers = head_->headers;
    }
    head_ = std::move(head);
    FinishRedirect(redirect_info, net::OK);
    return;
  }
  head_ = std::move(head);
  // redirect_info is bound by value, since the caller's reference may be gone by the time a
  // listener answers.
  RunHeadersReceivedStage(base::BindOnce(&ProxyingUrlLoader::FinishRedirect,
                                         weak_factory_.GetWeakPtr(),
                                         redirect_info));
}

void ProxyingUrlLoader::FinishRedirect(const net::RedirectInfo& redirect_info,
                                       int error) {
  if (error != net::OK) {
    FailRequest(error);
    return;
  }
  // Listeners and client are told while request_ still describes the old hop; it is switched to
  // the new URL, method and referrer afterwards, ready for FollowRedirect.
  AddResponseInfo();
  ResumeNetworkClient();
  stages_->NotifyBeforeRedirect(&*info_, request_, redirect_info.new_url);
  if (client_.is_bound()) {
    client_->OnReceiveRedirect(redirect_info, CopyHead(head_));
  }
  request_.url = redirect_info.new_url;
  request_.method = redirect_info.new_method;
  request_.site_for_cookies = redirect_info.new_site_for_cookies;
  request_.referrer = GURL(redirect_info.new_referrer);
  request_.referrer_policy = redirect_info.new_referrer_policy;
  // A redirect that turns a POST into a GET must not carry the old body along.
  if (request_.method == "GET") {
    request_.request_body = nullptr;
  }
}

void ProxyingUrlLoader::FollowRedirect(
    const std::vector<std::string>& removed_headers,
    const net::HttpRequestHeaders& modified_headers,
    const net::HttpRequestHeaders& modified_cors_exempt_headers,
    const std::optional<GURL>& new_url) {
  if (new_url) {
    request_.url = *new_url;
  }
  // Removal comes first, so a name in both lists ends up with its modified value.
  for (const std::string& name : removed_headers) {
    request_.headers.RemoveHeader(name);
  }
  for (const auto& header : modified_headers.GetHeaderVector()) {
    request_.headers.SetHeader(header.key, header.value);
  }
  RefreshRequestInfo();
  // With the header client the network can go ahead now, because it will stop again in
  // OnBeforeSendHeaders. Without it there is no later chance to edit headers, so the call waits
  // for RunSendHeadersStage. After a listener redirect no loader is bound, and StartNetworkRequest
  // makes a new one.
  if (network_loader_.is_bound()) {
    if (uses_header_client_) {
      network_loader_->FollowRedirect(removed_headers, modified_headers,
                                      modified_cors_exempt_headers, new_url);
    } else {
      deferred_follow_redirect_ = std::make_unique<DeferredFollowRedirect>(
          DeferredFollowRedirect{removed_headers, modified_headers,
                                 modified_cors_exempt_headers, new_url});
    }
  }
  RunBeforeRequestStage();
}

void ProxyingUrlLoader::SetPriority(int32_t priority, int32_t intra_priority) {
  // With no network loader bound, the new priority is dropped and not stored for later.
  if (network_loader_.is_bound()) {
    network_loader_->SetPriority(priority, intra_priority);
  }
}

void ProxyingUrlLoader::OnUploadProgress(int64_t current_position,
                                         int64_t total_size,
                                         OnUploadProgressCallback ack) {
  // The sender waits for this acknowledgement, so it is given even when there is no client to pass
  // it on.
  if (!client_.is_bound()) {
    std::move(ack).Run();
    return;
  }
  client_->OnUploadProgress(current_position, total_size, std::move(ack));
}

void ProxyingUrlLoader::OnComplete(
    const network::mojom::URLLoaderCompletionStatus& status) {
  // Errors take the common failure path, so listeners hear of an error or a completion, not both.
  if (status.error_code != net::OK) {
    FailRequest(status.error_code);
    return;
  }
  if (client_.is_bound()) {
    client_->OnComplete(status);
  }
  stages_->NotifyCompleted(&*info_, request_, net::OK);
  factory_->DropRequest(network_request_id_, request_id_);
}

// The common end for errors at whatever stage. The client hears first, then the listeners, and the
// drop comes last; callers must return straight after. Header callbacks still waiting are answered
// by the destructor.
void ProxyingUrlLoader::FailRequest(int error) {
  if (client_.is_bound()) {
    client_->OnComplete(network::mojom::URLLoaderCompletionStatus(error));
  }
  // A pipe can close before Restart has made the info, and then there is nothing to report to
  // listeners.
  if (info_) {
    stages_->NotifyErrorOccurred(&*info_, request_, error);
  }
  // Destroys this loader.
  factory_->DropRequest(network_request_id_, request_id_);
}

void ProxyingUrlLoader::AddResponseInfo() {
  if (!info_ || !head_) {
    return;
  }
  info_->AddResponseInfo(head_->headers, head_->remote_endpoint,
                         head_->served_from_cache);
}

// Pausing leaves messages queued in the pipe and does not lose them, so each pause needs a later
// resume.
void ProxyingUrlLoader::PauseEndpoints(bool header_client_too) {
  if (network_client_.is_bound()) {
    network_client_.Pause();
  }
  if (header_client_too && header_client_.is_bound()) {
    header_client_.Pause();
  }
}

void ProxyingUrlLoader::ResumeNetworkClient() {
  if (network_client_.is_bound()) {
    network_client_.Resume();
  }
}

// Leaves the endpoints unbound, which is how StartNetworkRequest later knows to create a new
// loader.
void ProxyingUrlLoader::ResetNetwork() {
  network_client_.reset();
  header_client_.reset();
  network_loader_.reset();
}

}  // namespace vireo
