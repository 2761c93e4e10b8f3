/*
 * Stands between a renderer and the network service during a WebSocket handshake, so that the
 * web-request handler can block it or change its headers. With extra headers, the handshake opens
 * right after the before-request stage and the header client drives the later stages. Without
 * them, the before-send stage runs first, and the headers-received stage works on headers rebuilt
 * from the finished handshake. Each stage either ends at once or waits for the handler's callback.
 * The proxy owns itself: CompleteHandshake and Fail both delete it, so nothing may touch a member
 * after a call that can reach them.
 */
#include "src/net/intercepted_web_socket.h"

#include <utility>

#include "platform/base/check.h"
#include "platform/base/functional/bind.h"
#include "platform/network/net/base/net_errors.h"
#include "src/browser/app_browser_client.h"
#include "src/net/web_request_stage_handler.h"
#include "src/net/web_request_wrapper.h"

namespace vireo {
namespace {

// What `AnswerAuthChallenge` does for each answer code.
enum class AuthAnswer { kNoCredentials, kStoredCredentials, kFatal };
// Indexed by answer code, so the order of the entries matters: code 2 picks the third one.
constexpr AuthAnswer kAuthAnswers[] = {
    AuthAnswer::kNoCredentials,
    AuthAnswer::kStoredCredentials,
    // The code the proxy uses: the challenge ends, since the empty stored
    // credentials would only draw it again.
    AuthAnswer::kNoCredentials,
    AuthAnswer::kFatal,
};

// The handshake response's status line and headers as response headers.
scoped_refptr<net::HttpResponseHeaders> HeadersFromResponse(
    const network::mojom::WebSocketHandshakeResponse& response) {
  // Rebuilds the status line from its parts, such as "HTTP/1.1 101 Switching Protocols", so the
  // handler gets the same kind of header object as on the header-client route.
  auto headers = base::MakeRefCounted<net::HttpResponseHeaders>(
      "HTTP/" + std::to_string(response.http_version_major) + "." +
      std::to_string(response.http_version_minor) + " " +
      std::to_string(response.status_code) + " " + response.status_text);
  for (const network::mojom::HttpHeader& header : response.headers) {
    headers->AddHeader(header.name, header.value);
  }
  return headers;
}

// A context without a handler counts as having no listeners.
bool ContextHasListeners(content::BrowserContext* browser_context) {
  WebRequestStageHandler* web_request =
      WebRequestWrapper::ForBrowserContext(browser_context);
  return web_request && web_request->HasListeners();
}

// Adapts the interceptor's signature to StartProxying by looking up the context's handler. Should
// there be none, the proxy still works, since each stage treats a null handler as net::OK.
void StartContextProxy(
    content::BrowserContext* browser_context,
    InterceptedWebSocket::WebSocketFactory factory,
    const GURL& url,
    const GURL& site_for_cookies,
    const std::optional<std::string>& user_agent,
    mojo::PendingRemote<network::mojom::WebSocketHandshakeClient> client,
    bool has_extra_headers,
    int32_t process_id,
    int32_t frame_routing_id,
    const url::Origin& initiator_origin,
    uint64_t* request_id_counter) {
  InterceptedWebSocket::StartProxying(
      WebRequestWrapper::ForBrowserContext(browser_context), std::move(factory),
      url, site_for_cookies, user_agent, std::move(client), has_extra_headers,
      process_id, frame_routing_id, initiator_origin, browser_context,
      request_id_counter);
}

// Has static storage, so the pointer given to AppBrowserClient stays valid for the life of the
// process.
constexpr AppBrowserClient::WebSocketInterceptor kInterceptor{
    &ContextHasListeners, &StartContextProxy};

}  // namespace

// static
void InterceptedWebSocket::StartProxying(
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
    content::BrowserContext* /*browser_context*/,
    uint64_t* request_id_counter) {
  // The handler's stages work on a ResourceRequest, so one is made up from the handshake's URL,
  // cookie site, initiator and optional user agent.
  network::ResourceRequest request;
  request.url = url;
  request.site_for_cookies = site_for_cookies;
  request.request_initiator = initiator_origin.Serialize();
  if (user_agent) {
    request.headers.SetHeader("User-Agent", *user_agent);
  }
  // Not held by the caller: the proxy lives until CompleteHandshake or Fail deletes it.
  auto* proxy = new InterceptedWebSocket(
      web_request, std::move(factory), request, std::move(forwarding_client),
      has_extra_headers, process_id, frame_routing_id, request_id_counter);
  proxy->Start();
}

// The counter is raised before use, so a counter at 7 gives this request id 8. It must not be
// null, and it is not kept.
InterceptedWebSocket::InterceptedWebSocket(
    WebRequestStageHandler* web_request,
    WebSocketFactory factory,
    const network::ResourceRequest& request,
    mojo::PendingRemote<network::mojom::WebSocketHandshakeClient>
        forwarding_client,
    bool has_extra_headers,
    int32_t process_id,
    int32_t frame_routing_id,
    uint64_t* request_id_counter)
    : web_request_(web_request),
      request_(request),
      factory_(std::move(factory)),
      forwarding_client_(std::move(forwarding_client)),
      request_headers_(request.headers),
      has_extra_headers_(has_extra_headers),
      info_(++*request_id_counter,
            process_id,
            frame_routing_id,
            request,
            /*is_download=*/false,
            /*is_async=*/true,
            /*is_service_worker_script=*/false,
            /*navigation_id=*/std::nullopt) {}

InterceptedWebSocket::~InterceptedWebSocket() {
  // Fail may delete the proxy while a stage still holds the network service's callback. A callback
  // that has already run was moved from and is null, so none is answered twice.
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // The network service hears that nobody will answer.
  if (before_send_headers_callback_) {
    std::move(before_send_headers_callback_)
        .Run(net::ERR_ABORTED, std::nullopt);
  }
  if (headers_received_callback_) {
    std::move(headers_received_callback_)
        .Run(net::ERR_ABORTED, std::nullopt, GURL());
  }
}

void InterceptedWebSocket::Start() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // The next step depends on who supplies the request headers. With extra headers, the handshake
  // opens first and the network service reports them through OnBeforeSendHeaders; otherwise the
  // before-send stage runs on the headers at hand.
  auto next = has_extra_headers_
                  ? &InterceptedWebSocket::OpenHandshake
                  : &InterceptedWebSocket::RunBeforeSendHeadersStage;
  // On ERR_IO_PENDING the handler runs the callback later. The weak pointer turns that callback
  // into a no-op if the proxy has been deleted meanwhile.
  const int result = web_request_
                         ? web_request_->HandleBeforeRequest(
                               &info_, request_,
                               base::BindOnce(next, weak_factory_.GetWeakPtr()),
                               &redirect_url_)
                         : net::OK;
  if (result == net::ERR_BLOCKED_BY_CLIENT) {
    Fail(result);
    return;
  }
  // Must stay last, since the next step can end in Fail and delete the object. Results other than
  // blocked and pending count as net::OK here.
  if (result != net::ERR_IO_PENDING) {
    (this->*next)(net::OK);
  }
}

// Runs at most once per proxy, because the factory is consumed by its call. It takes an error
// because it also serves as the handler's continuation after the before-request stage.
void InterceptedWebSocket::OpenHandshake(int error) {
  if (error != net::OK) {
    Fail(error);
    return;
  }
  std::vector<network::mojom::HttpHeader> additional_headers;
  for (const auto& header : request_headers_.GetHeaderVector()) {
    additional_headers.push_back({header.key, header.value});
  }
  mojo::PendingRemote<network::mojom::TrustedHeaderClient> header_client;
  // Whether this receiver is bound is what later steps test to tell the two routes apart.
  if (has_extra_headers_) {
    header_client = header_client_receiver_.BindNewPipeAndPassRemote();
  }
  std::move(factory_).Run(info_.url, std::move(additional_headers),
                          handshake_client_receiver_.BindNewPipeAndPassRemote(),
                          auth_handler_receiver_.BindNewPipeAndPassRemote(),
                          std::move(header_client));
  // Set only after the pipe is bound, as a receiver needs a pipe before it can watch for its
  // closing.
  handshake_client_receiver_.set_disconnect_with_reason_handler(
      base::BindOnce(&InterceptedWebSocket::OnHandshakePipeDisconnected,
                     weak_factory_.GetWeakPtr()));
  forwarding_client_.set_disconnect_handler(
      base::BindOnce(&InterceptedWebSocket::OnForwardingClientDisconnected,
                     weak_factory_.GetWeakPtr()));
}

void InterceptedWebSocket::OnBeforeSendHeaders(
    const net::HttpRequestHeaders& headers,
    OnBeforeSendHeadersCallback callback) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // The network service's header set replaces the earlier one, and its callback is held until
  // FinishBeforeSendHeadersStage answers with whatever the handler has made of those headers.
  request_headers_ = headers;
  before_send_headers_callback_ = std::move(callback);
  RunBeforeSendHeadersStage(net::OK);
}

void InterceptedWebSocket::RunBeforeSendHeadersStage(int error) {
  if (error != net::OK) {
    Fail(error);
    return;
  }
  // Refreshed first so that the handler sees the current response data in info_.
  RefreshRequestInfo();
  const int result =
      web_request_
          ? web_request_->HandleBeforeSendHeaders(
                &info_, request_,
                base::BindOnce(
                    &InterceptedWebSocket::FinishBeforeSendHeadersStage,
                    weak_factory_.GetWeakPtr()),
                &request_headers_)
          : net::OK;
  if (result == net::ERR_BLOCKED_BY_CLIENT) {
    Fail(result);
    return;
  }
  if (result != net::ERR_IO_PENDING) {
    // The name sets are ignored by the callee, so empty ones do for a stage that ended at once.
    FinishBeforeSendHeadersStage({}, {}, net::OK);
  }
}

void InterceptedWebSocket::FinishBeforeSendHeadersStage(
    const std::set<std::string>& /*removed_names*/,
    const std::set<std::string>& /*set_names*/,
    int error) {
  if (error != net::OK) {
    Fail(error);
    return;
  }
  if (header_client_receiver_.is_bound()) {
    // With the header client bound, this stage can only have been entered through
    // OnBeforeSendHeaders, which stored the callback.
    CHECK(before_send_headers_callback_);
    std::move(before_send_headers_callback_).Run(net::OK, request_headers_);
  }
  RefreshRequestInfo();
  if (web_request_) {
    web_request_->NotifySendHeaders(&info_, request_, request_headers_);
  }
  // Without a header client nothing has been sent yet, so the handshake opens now with the headers
  // the handler left. Last, because a failure there deletes the object.
  if (!header_client_receiver_.is_bound()) {
    OpenHandshake(net::OK);
  }
}

void InterceptedWebSocket::OnHeadersReceived(
    const std::string& headers,
    const net::IPEndPoint& /*remote_endpoint*/,
    OnHeadersReceivedCallback callback) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // Held until FinishHeadersReceivedStage replies; if the proxy is deleted first, the destructor
  // replies instead.
  headers_received_callback_ = std::move(callback);
  response_head_.headers =
      base::MakeRefCounted<net::HttpResponseHeaders>(headers);
  RunHeadersReceivedStage();
}

void InterceptedWebSocket::OnFailure(const std::string& message,
                                     int32_t net_error,
                                     int32_t response_code) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // Remembered for OnHandshakePipeDisconnected, which reports it to the handler once the pipe
  // closes. The failure itself goes straight on to the renderer, and the proxy is not deleted
  // here.
  if (net_error != net::OK) {
    failure_error_ = net_error;
  }
  forwarding_client_->OnFailure(message, net_error, response_code);
}

void InterceptedWebSocket::OnConnectionEstablished(
    mojo::PendingRemote<network::mojom::WebSocket> socket,
    mojo::PendingReceiver<network::mojom::WebSocketClient> client_receiver,
    network::mojom::WebSocketHandshakeResponsePtr response,
    mojo::ScopedDataPipeConsumerHandle readable,
    mojo::ScopedDataPipeProducerHandle writable) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // From here Fail deletes the proxy without notifying the handler of an error.
  done_ = true;
  // The socket and its pipes are parked in members because the headers-received stage may have to
  // wait before they can be passed on.
  websocket_ = std::move(socket);
  client_receiver_ = std::move(client_receiver);
  handshake_response_ = std::move(response);
  readable_ = std::move(readable);
  writable_ = std::move(writable);
  remote_endpoint_ = handshake_response_->remote_endpoint;
  // With the header client the stages saw the headers already.
  if (header_client_receiver_.is_bound()) {
    CompleteHandshake();
    return;
  }
  // Without a header client these headers are the first the handler sees, so the stage runs now
  // and CompleteHandshake follows from its end.
  response_head_.headers = HeadersFromResponse(*handshake_response_);
  RunHeadersReceivedStage();
}

void InterceptedWebSocket::RunHeadersReceivedStage() {
  RefreshRequestInfo();
  const int result =
      web_request_ ? web_request_->HandleHeadersReceived(
                         &info_, request_,
                         base::BindOnce(
                             &InterceptedWebSocket::FinishHeadersReceivedStage,
                             weak_factory_.GetWeakPtr()),
                         response_head_.headers.get(), &override_headers_,
                         &redirect_url_)
                   : net::OK;
  if (result == net::ERR_BLOCKED_BY_CLIENT) {
    Fail(result);
    return;
  }
  // Placed after the blocked case, where Fail has already deleted the object. While the handler
  // decides, messages wait in the pipes, so OnConnectionEstablished cannot overtake a pending
  // headers-received stage.
  PausePipes();
  if (result != net::ERR_IO_PENDING) {
    FinishHeadersReceivedStage(net::OK);
  }
}

void InterceptedWebSocket::FinishHeadersReceivedStage(int error) {
  if (error != net::OK) {
    Fail(error);
    return;
  }
  // Set only on the header-client route. The override must be serialized here, before it is moved
  // into response_head_ below.
  if (headers_received_callback_) {
    std::optional<std::string> headers;
    if (override_headers_) {
      headers = network::mojom::ToRawHeaders(*override_headers_);
    }
    std::move(headers_received_callback_).Run(net::OK, headers, GURL());
  }
  if (override_headers_) {
    response_head_.headers = std::move(override_headers_);
    override_headers_ = nullptr;
  }
  // Matches the pause made by RunHeadersReceivedStage.
  ResumePipes();
  RefreshRequestInfo();
  if (web_request_) {
    web_request_->NotifyResponseStarted(&info_, request_);
  }
  // Without a header client the socket is already in hand and can be passed on. With one, it
  // arrives later through OnConnectionEstablished.
  if (!header_client_receiver_.is_bound()) {
    CompleteHandshake();
  }
}

void InterceptedWebSocket::OnAuthRequired(
    const net::AuthChallengeInfo& info,
    const scoped_refptr<net::HttpResponseHeaders>& headers,
    const net::IPEndPoint& remote_endpoint,
    OnAuthRequiredCallback callback) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  if (!callback) {
    Fail(net::ERR_FAILED);
    return;
  }
  // The challenge's headers and endpoint are stored first, so that RefreshRequestInfo shows them
  // to the handler.
  response_head_.headers = headers;
  remote_endpoint_ = remote_endpoint;
  auth_callback_ = std::move(callback);
  RefreshRequestInfo();
  const int result =
      web_request_
          ? web_request_->HandleHeadersReceived(
                &info_, request_,
                base::BindOnce(
                    &InterceptedWebSocket::FinishHeadersReceivedForAuth,
                    weak_factory_.GetWeakPtr(), info),
                response_head_.headers.get(), &override_headers_,
                &redirect_url_)
          : net::OK;
  if (result == net::ERR_BLOCKED_BY_CLIENT) {
    Fail(result);
    return;
  }
  // The pause comes before a stage that ended at once is finished, as the finishing step begins by
  // resuming the pipes.
  PausePipes();
  if (result != net::ERR_IO_PENDING) {
    FinishHeadersReceivedForAuth(info, net::OK);
  }
}

void InterceptedWebSocket::FinishHeadersReceivedForAuth(
    const net::AuthChallengeInfo& /*challenge*/,
    int error) {
  if (error != net::OK) {
    Fail(error);
    return;
  }
  ResumePipes();
  RefreshRequestInfo();
  // AnswerAuthChallenge starts by resuming the pipes, so this pause does not outlast the call
  // below.
  PausePipes();
  AnswerAuthChallenge(2);
}

void InterceptedWebSocket::AnswerAuthChallenge(int answer_code) {
  // Each challenge is answered once: running the callback consumes it, and a second answer without
  // a new OnAuthRequired would stop here.
  CHECK(auth_callback_);
  ResumePipes();
  if (answer_code < 0 ||
      static_cast<size_t>(answer_code) >= std::size(kAuthAnswers)) {
    return;
  }
  switch (kAuthAnswers[answer_code]) {
    case AuthAnswer::kNoCredentials:
      std::move(auth_callback_).Run(std::nullopt);
      return;
    case AuthAnswer::kStoredCredentials:
      std::move(auth_callback_).Run(credentials_);
      return;
    case AuthAnswer::kFatal:
      NOTREACHED();
  }
}

// Hands the socket and both data pipes to the renderer's client and leaves the connection. The
// proxy takes no part in the traffic that follows.
void InterceptedWebSocket::CompleteHandshake() {
  CHECK(websocket_);
  forwarding_client_->OnConnectionEstablished(
      std::move(websocket_), std::move(client_receiver_),
      std::move(handshake_response_), std::move(readable_),
      std::move(writable_));
  delete this;
}

// Brings info_ up to date with the latest response headers and endpoint. Stages call it before
// handing info_ to the handler, which would otherwise see data from an earlier step.
void InterceptedWebSocket::RefreshRequestInfo() {
  info_.AddResponseInfo(response_head_.headers, remote_endpoint_,
                        /*from_cache=*/false);
}

// Holds back incoming calls without closing the pipes; they are delivered after ResumePipes.
void InterceptedWebSocket::PausePipes() {
  for (mojo::EndpointClient* client : BoundReceivers()) {
    client->router()->PauseIncomingMethodCallProcessing();
  }
}

void InterceptedWebSocket::ResumePipes() {
  for (mojo::EndpointClient* client : BoundReceivers()) {
    client->router()->ResumeIncomingMethodCallProcessing();
  }
}

std::vector<mojo::EndpointClient*> InterceptedWebSocket::BoundReceivers()
    const {
  std::vector<mojo::EndpointClient*> clients;
  // The header client's receiver is unbound on the route without extra headers, so null endpoints
  // are skipped. Receivers are bound only in OpenHandshake, so a pause and its resume see the same
  // set.
  for (mojo::EndpointClient* client :
       {handshake_client_receiver_.endpoint_client(),
        auth_handler_receiver_.endpoint_client(),
        header_client_receiver_.endpoint_client()}) {
    if (client) {
      clients.push_back(client);
    }
  }
  return clients;
}

void InterceptedWebSocket::OnHandshakePipeDisconnected(
    uint32_t reason,
    const std::string& description) {
  // The renderer's client gets the same reason and description the network service gave, and must
  // get them before Fail deletes the proxy and its pipes.
  forwarding_client_.ResetWithReason(reason, description);
  Fail(failure_error_);
}

void InterceptedWebSocket::OnForwardingClientDisconnected() {
  // With the renderer's side gone there is nobody to hand a connection to, so the handshake is
  // dropped.
  Fail(net::ERR_FAILED);
}

// Reports the error to the handler at most once, and not at all after the connection was
// established. It always deletes the object, so callers must return straight after it; the
// destructor then answers header callbacks still held.
void InterceptedWebSocket::Fail(int error) {
  if (!done_) {
    done_ = true;
    if (web_request_) {
      web_request_->NotifyErrorOccurred(&info_, request_, error);
    }
  }
  delete this;
}

// Registers the two hooks that let the browser client ask whether a context has listeners and
// start a proxy for it.
void InstallWebSocketInterception() {
  AppBrowserClient::SetWebSocketInterceptor(&kInterceptor);
}

}  // namespace vireo
