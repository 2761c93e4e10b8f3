/*
 * Runs one WebSocket from the page's request until its channel drops. The handshake goes from
 * Start through Connect, the request and the response head to Establish, with pauses in kAsking
 * while a handler is questioned; credentials for a 401 or 407 lead back to Connect with a new
 * transport. Once open, server bytes pass through ParseFrames into a queue that DeliverIncoming
 * empties into one data pipe, and ReadOutgoing turns the bytes of the other pipe into frames. The
 * current state decides what a callback may do, and kDone makes late answers and repeated failures
 * harmless no-ops.
 */
#include "platform/network/websocket/websocket_connection.h"

#include <algorithm>
#include <utility>

#include "platform/base/base64.h"
#include "platform/base/check.h"
#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/strings/string_util.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/base/time/time.h"
#include "platform/network/net/base/net_errors.h"

namespace network {
namespace {

// A longer response head is refused.
constexpr size_t kMaxHeadSize = 256 * 1024;
// A longer frame from the server is a protocol error.
constexpr uint64_t kMaxFramePayload = 256ull * 1024 * 1024;
// Frames waiting for the page past this stop the transport reading.
constexpr size_t kMaxQueuedIncoming = 1024 * 1024;
// Consumed bytes are reported to the transport in batches of this many;
// below the transport's limit, so that it never waits for them.
constexpr size_t kConsumedBatch = 256 * 1024;
// Frames waiting to go out past this stop the page's bytes being read.
constexpr size_t kMaxUnsent = 2 * 1024 * 1024;
// The most of a page's message one frame carries.
constexpr size_t kMaxOutgoingChunk = 1024 * 1024;
// Attempts with credentials before a 401 (or a proxy's 407) is final.
constexpr int kMaxAuthAttempts = 3;
// Close codes.
constexpr uint16_t kCloseNoStatus = 1005;
// Goes to the page with was_clean false when the transport ends, the connection fails or the
// closing handshake times out.
constexpr uint16_t kCloseAbnormal = 1006;
// How long the server has to answer the page's close.
constexpr base::TimeDelta kClosingHandshakeTimeout = base::Seconds(10);
// The handshake pipe's close reason after a failure.
constexpr uint32_t kHandshakeFailedReason = 1;

int DefaultPort(const GURL& url) {
  return url.SchemeIs("wss") ? 443 : 80;
}

// Returns the scheme's default port when the URL names none and -1 for text that is not a number.
// The test before each multiplication keeps the int from overflowing: the largest value that can
// leave the loop is 65535 * 10 + 9, which Start then refuses as above 65535.
int PortOf(const GURL& url) {
  int port = 0;
  for (char c : url.port()) {
    if (c < '0' || c > '9' || port > 65535) {
      return -1;
    }
    port = port * 10 + (c - '0');
  }
  return url.port().empty() ? DefaultPort(url) : port;
}

// Looks for one name in a comma-separated header value, ignoring ASCII case and the blanks around
// each item. "keep-alive, Upgrade" therefore contains "upgrade", but "upgrades" would not match,
// since whole items are compared.
bool HeaderHasToken(const net::HttpResponseHeaders& head,
                    std::string_view name,
                    std::string_view token) {
  std::string value;
  if (!head.GetNormalizedHeader(name, &value)) {
    return false;
  }
  for (std::string_view rest = value; !rest.empty();) {
    const size_t comma = rest.find(',');
    std::string_view item = rest.substr(0, comma);
    while (!item.empty() && (item.front() == ' ' || item.front() == '\t')) {
      item.remove_prefix(1);
    }
    while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) {
      item.remove_suffix(1);
    }
    if (base::EqualsCaseInsensitiveASCII(item, token)) {
      return true;
    }
    rest = comma == std::string_view::npos ? std::string_view()
                                           : rest.substr(comma + 1);
  }
  return false;
}

// The challenge of a 401 (or, from a proxy, a 407) from its first
// WWW-Authenticate (Proxy-Authenticate) header.
net::AuthChallengeInfo ChallengeOf(const std::string& challenger,
                                   const std::string& path,
                                   bool is_proxy,
                                   const net::HttpResponseHeaders& head) {
  net::AuthChallengeInfo info;
  info.is_proxy = is_proxy;
  info.challenger = challenger;
  info.path = path;
  head.GetNormalizedHeader(is_proxy ? "Proxy-Authenticate" : "WWW-Authenticate",
                           &info.challenge);
  const size_t space = info.challenge.find(' ');
  // The scheme is the first word in lower case: Basic realm="files" gives "basic" and the realm
  // "files". Without a space, find returns npos and the whole value is taken as the scheme.
  info.scheme = base::ToLowerASCII(info.challenge.substr(0, space));
  const size_t realm = info.challenge.find("realm=\"");
  if (realm != std::string::npos) {
    const size_t start = realm + 7;
    const size_t end = info.challenge.find('"', start);
    // If the closing quote is missing, end is npos and the count is huge, so substr takes
    // everything up to the end of the value.
    info.realm = info.challenge.substr(start, end - start);
  }
  return info;
}

}  // namespace

WebSocketConnection::Params::Params() = default;
WebSocketConnection::Params::Params(Params&&) = default;
WebSocketConnection::Params& WebSocketConnection::Params::operator=(Params&&) =
    default;
WebSocketConnection::Params::~Params() = default;

WebSocketConnection::WebSocketConnection(
    Params params,
    mojo::PendingRemote<mojom::WebSocketHandshakeClient> handshake_client,
    mojo::PendingRemote<mojom::WebSocketAuthenticationHandler> auth_handler,
    mojo::PendingRemote<mojom::TrustedHeaderClient> header_client,
    TransportFactory transport_factory,
    base::OnceCallback<void(WebSocketConnection*)> on_done)
    : params_(std::move(params)),
      handshake_client_(std::move(handshake_client)),
      transport_factory_(std::move(transport_factory)),
      on_done_(std::move(on_done)),
      parser_(kMaxFramePayload) {
  // Both handlers are optional and stay unbound when the caller passes none. Without an
  // authentication handler a 401 ends as an unexpected response code, and without a header client
  // the headers are sent and checked as they are.
  if (auth_handler) {
    auth_handler_.Bind(std::move(auth_handler));
  }
  if (header_client) {
    header_client_.Bind(std::move(header_client));
  }
}

WebSocketConnection::~WebSocketConnection() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
}

void WebSocketConnection::Start() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  const GURL& url = params_.url;
  // Port 0 and the -1 of an unreadable port are refused along with other schemes and an empty
  // host. Fail then reaches on_done_ before Start returns.
  if (!url.is_valid() || !(url.SchemeIs("ws") || url.SchemeIs("wss")) ||
      url.host().empty() || PortOf(url) <= 0 || PortOf(url) > 65535) {
    Fail(net::ERR_INVALID_URL, "Invalid WebSocket URL", 0);
    return;
  }
  handshake_client_.set_disconnect_handler(base::BindOnce(
      &WebSocketConnection::OnHandshakeClientGone, weak_factory_.GetWeakPtr()));
  BuildRequestHeaders();
  if (!header_client_) {
    Connect();
    return;
  }
  // The request waits here until the header client answers. The callback holds a weak pointer, so
  // an answer that comes after this object is destroyed is dropped.
  state_ = State::kAsking;
  header_client_->OnBeforeSendHeaders(
      request_headers_,
      base::BindOnce(&WebSocketConnection::OnBeforeSendHeadersAnswered,
                     weak_factory_.GetWeakPtr()));
}

void WebSocketConnection::OnHandshakeClientGone() {
  // Once open the connection no longer needs the handshake's pipe.
  if (state_ != State::kOpen) {
    // During the handshake, losing this pipe means that nobody is left to hear the outcome, so the
    // attempt ends without a failure message.
    Finish();
  }
}

// Runs once, from Start. Retries after a 401 or 407 reuse these headers and this key, because
// Connect does not build them again.
void WebSocketConnection::BuildRequestHeaders() {
  const GURL& url = params_.url;
  key_ = GenerateWebSocketKey();
  request_headers_.SetHeader(
      "Host", url.port().empty() ? url.host() : url.host() + ":" + url.port());
  request_headers_.SetHeader("Connection", "Upgrade");
  request_headers_.SetHeader("Pragma", "no-cache");
  request_headers_.SetHeader("Cache-Control", "no-cache");
  request_headers_.SetHeader("Upgrade", "websocket");
  if (!params_.origin.empty()) {
    request_headers_.SetHeader("Origin", params_.origin);
  }
  request_headers_.SetHeader("Sec-WebSocket-Version", "13");
  if (!params_.user_agent.empty()) {
    request_headers_.SetHeader("User-Agent", params_.user_agent);
  }
  // Additional headers come after the defaults, so one with the same name, such as User-Agent,
  // replaces the default. The key is set last and cannot be replaced from this list.
  for (const mojom::HttpHeader& header : params_.additional_headers) {
    request_headers_.SetHeader(header.name, header.value);
  }
  request_headers_.SetHeader("Sec-WebSocket-Key", key_);
}

void WebSocketConnection::OnBeforeSendHeadersAnswered(
    int32_t result,
    const std::optional<net::HttpRequestHeaders>& headers) {
  // The connection can end while the question is open, for example when the handshake client goes
  // away; going on would open a transport for a finished connection.
  if (state_ == State::kDone) {
    return;
  }
  if (result != net::OK) {
    Fail(result, "Request headers refused", 0);
    return;
  }
  if (headers) {
    // The answer replaces the whole header set and is not merged into it, so a header the client
    // left out is not sent.
    request_headers_ = *headers;
  }
  // The key that goes out is the one the answer must match.
  request_headers_.GetHeader("Sec-WebSocket-Key", &key_);
  Connect();
}

// Called for the first attempt and again after each set of credentials. It collects the parameters
// anew from the URL, the rules and the stored proxy credentials, so a retry differs only by what
// the answers changed.
void WebSocketConnection::Connect() {
  const GURL& url = params_.url;
  WebSocketConnectParams connect;
  connect.host = url.host();
  connect.port = PortOf(url);
  connect.tls = url.SchemeIs("wss");
  connect.context = params_.transfer_context;
  std::string mapped_host = connect.host;
  int mapped_port = connect.port;
  // Host rules apply only when there is no transfer context. The mapped name travels beside the
  // original host and does not overwrite it, and a rule that maps to kNotFound fails the attempt
  // before a transport is made.
  if (!connect.context &&
      params_.host_rules.RewriteHost(&mapped_host, &mapped_port)) {
    if (mapped_host == net::HostMappingRules::kNotFound) {
      Fail(net::ERR_NAME_NOT_RESOLVED, "Name not resolved", 0);
      return;
    }
    connect.mapped_host = mapped_host;
    connect.mapped_port = mapped_port;
  }
  // WebSockets take the proxies of their http(s) counterparts.
  net::ProxyInfo proxy;
  const GURL http_url(std::string(connect.tls ? "https" : "http") +
                      url.spec().substr(url.scheme().size()));
  // Just the first entry of the resolved proxy list is considered. If it is direct, or the list is
  // empty, connect.proxy stays unset.
  if (params_.proxy_config.Resolve(http_url, &proxy) && !proxy.is_empty() &&
      !proxy.proxy_list().servers().front().is_direct()) {
    connect.proxy = proxy.proxy_list().servers().front();
    proxy_origin_ = connect.proxy->ToUri();
    connect.proxy_credentials = proxy_credentials_;
    connect.proxy_auth_scheme = proxy_auth_scheme_;
  }
  state_ = State::kConnecting;
  transport_ = transport_factory_.Run();
  transport_->Connect(connect, this);
}

void WebSocketConnection::OnTransportConnected(int error,
                                               const net::IPEndPoint& peer) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  if (error != net::OK) {
    Fail(error, "Connection failed: " + net::ErrorToString(error), 0);
    return;
  }
  peer_ = peer;
  const GURL& url = params_.url;
  // The request line carries path and query but no fragment. An empty path with the query "a=1"
  // gives "GET /?a=1 HTTP/1.1".
  std::string request = "GET " + (url.path().empty() ? "/" : url.path()) +
                        (url.has_query() ? "?" + url.query() : "") +
                        " HTTP/1.1\r\n";
  for (const auto& header : request_headers_.GetHeaderVector()) {
    request += header.key + ": " + header.value + "\r\n";
  }
  request += "\r\n";
  // After a 401 the buffer still holds the earlier head, which would otherwise be found again as
  // the answer to this request.
  head_buffer_.clear();
  // Must precede any answer: OnTransportRead discards bytes that arrive while the state is still
  // kConnecting.
  state_ = State::kReadingHead;
  transport_->Write(std::move(request));
}

void WebSocketConnection::OnTransportProxyAuthRequired(
    const std::string& head) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  auto headers = base::MakeRefCounted<net::HttpResponseHeaders>(head);
  // Takes the same path as a handler that declines, so both end in the 407 failure. The counter
  // rises with each set of credentials, so three sets are tried and the fourth challenge is final.
  if (!auth_handler_ || proxy_auth_attempts_ >= kMaxAuthAttempts) {
    OnProxyAuthAnswered(std::string(), std::nullopt);
    return;
  }
  // A proxy's challenge concerns no path and no server peer, so both are passed empty. The scheme
  // is bound into the callback, which lets the credentials be stored together with the scheme they
  // answer.
  net::AuthChallengeInfo info =
      ChallengeOf(proxy_origin_, std::string(), true, *headers);
  state_ = State::kAsking;
  auth_handler_->OnAuthRequired(
      info, headers, net::IPEndPoint(),
      base::BindOnce(&WebSocketConnection::OnProxyAuthAnswered,
                     weak_factory_.GetWeakPtr(), info.scheme));
}

void WebSocketConnection::OnProxyAuthAnswered(
    const std::string& scheme,
    const std::optional<net::AuthCredentials>& credentials) {
  if (state_ == State::kDone) {
    return;
  }
  if (!credentials) {
    Fail(net::ERR_PROXY_AUTH_REQUESTED,
         "Error during WebSocket handshake: Proxy authentication required",
         407);
    return;
  }
  ++proxy_auth_attempts_;
  proxy_credentials_ = credentials;
  proxy_auth_scheme_ = scheme;
  // The refused transport is given up, and Connect hands the new one the credentials just stored.
  transport_.reset();
  Connect();
}

void WebSocketConnection::OnTransportRead(std::string bytes) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // Counts every byte that arrives, including those dropped below, because the transport has to be
  // told about all of them.
  owed_consumed_ += bytes.size();
  if (state_ == State::kOpen || state_ == State::kAsking) {
    // While a question about the head is open, bytes are only collected in the parser; Establish
    // parses them once the connection is accepted.
    parser_.Append(bytes);
    if (state_ == State::kOpen) {
      ParseFrames();
    }
    ReleaseConsumed();
    return;
  }
  if (state_ != State::kReadingHead) {
    ReleaseConsumed();
    return;
  }
  head_buffer_.append(bytes);
  ReleaseConsumed();
  const size_t end = head_buffer_.find("\r\n\r\n");
  if (end == std::string::npos) {
    if (head_buffer_.size() > kMaxHeadSize) {
      Fail(net::ERR_RESPONSE_HEADERS_TOO_BIG, "Response head too big", 0);
    }
    return;
  }
  // Tells OnTransportClosed that the answer is complete, so that an end of the transport during a
  // question about the head does not fail the handshake.
  head_read_ = true;
  // What follows the head is the first frames.
  parser_.Append(std::string_view(head_buffer_).substr(end + 4));
  // The head keeps the line break of its last line and loses the blank one. For "HTTP/1.1 101 X"
  // followed by two line breaks, end is 14: the head is the first 16 bytes and frames start at
  // byte 18.
  OnResponseHead(head_buffer_.substr(0, end + 2));
}

void WebSocketConnection::OnResponseHead(const std::string& raw) {
  auto head = base::MakeRefCounted<net::HttpResponseHeaders>(raw);
  if (!header_client_) {
    ContinueWithHead(head, head);
    return;
  }
  state_ = State::kAsking;
  header_client_->OnHeadersReceived(
      mojom::ToRawHeaders(*head), peer_,
      base::BindOnce(&WebSocketConnection::OnHeadersReceivedAnswered,
                     weak_factory_.GetWeakPtr(), head));
}

void WebSocketConnection::OnHeadersReceivedAnswered(
    scoped_refptr<net::HttpResponseHeaders> head,
    int32_t result,
    const std::optional<std::string>& headers,
    const std::optional<GURL>& /*preserve_url*/) {
  if (state_ == State::kDone) {
    return;
  }
  if (result != net::OK) {
    Fail(result, "Response headers refused", head->response_code());
    return;
  }
  // Two heads travel on from here. The server's own head is the one checked, and the one the
  // header client may have rewritten is what the page and the authentication handler see.
  scoped_refptr<net::HttpResponseHeaders> shown = head;
  if (headers) {
    shown = base::MakeRefCounted<net::HttpResponseHeaders>(*headers);
  }
  ContinueWithHead(std::move(head), std::move(shown));
}

void WebSocketConnection::ContinueWithHead(
    scoped_refptr<net::HttpResponseHeaders> head,
    scoped_refptr<net::HttpResponseHeaders> shown) {
  const int status = head->response_code();
  // Asking comes before the upgrade check, which would turn the 401 into a failure. After three
  // sets of credentials the 401 falls through to that check.
  if (status == 401 && auth_handler_ && auth_attempts_ < kMaxAuthAttempts) {
    state_ = State::kAsking;
    auth_handler_->OnAuthRequired(
        ChallengeOf(
            std::string(params_.url.SchemeIs("wss") ? "https" : "http") +
                "://" + params_.url.host() +
                (params_.url.port().empty() ? "" : ":" + params_.url.port()),
            params_.url.path(), false, *head),
        shown, peer_,
        base::BindOnce(&WebSocketConnection::OnAuthAnswered,
                       weak_factory_.GetWeakPtr()));
    return;
  }
  if (std::optional<std::string> problem = CheckUpgrade(*head)) {
    // A server that answered 101 but broke the handshake rules gives a protocol error. Another
    // status, such as 404, gives ERR_FAILED, and in both cases the status goes along.
    Fail(status == 101 ? net::ERR_WS_PROTOCOL_ERROR : net::ERR_FAILED,
         "Error during WebSocket handshake: " + *problem, status);
    return;
  }
  Establish(*shown);
}

void WebSocketConnection::OnAuthAnswered(
    const std::optional<net::AuthCredentials>& credentials) {
  if (state_ == State::kDone) {
    return;
  }
  if (!credentials) {
    Fail(net::ERR_FAILED,
         "Error during WebSocket handshake: Unexpected response code: 401",
         401);
    return;
  }
  ++auth_attempts_;
  // Name and password are joined as UTF-8 and encoded: "a" and "b" make "a:b", sent as "Basic
  // YTpi". The header stays in the request, and later credentials overwrite it.
  request_headers_.SetHeader(
      "Authorization",
      "Basic " +
          base::Base64Encode(base::UTF16ToUTF8(credentials->username) + ":" +
                             base::UTF16ToUTF8(credentials->password)));
  transport_.reset();
  // Clears what the refused connection left behind. The parser may hold the body of the 401, which
  // would be read as frames on the new connection, and a kept transport_closed_ would drop the
  // channel as soon as it opened.
  head_read_ = false;
  transport_closed_ = false;
  parser_ = WebSocketFrameParser(kMaxFramePayload);
  Connect();
}

// Returns the first problem found, or nothing if the server's head completes the upgrade. The
// status comes first, so an ordinary HTTP error is reported by its number and not as a missing
// header.
std::optional<std::string> WebSocketConnection::CheckUpgrade(
    const net::HttpResponseHeaders& head) const {
  if (head.response_code() != 101) {
    return "Unexpected response code: " + std::to_string(head.response_code());
  }
  if (!HeaderHasToken(head, "Upgrade", "websocket")) {
    return std::string("'Upgrade' header is missing");
  }
  if (!HeaderHasToken(head, "Connection", "upgrade")) {
    return std::string("'Connection' header is missing");
  }
  std::string accept;
  // The accept value is derived from the key that was sent, which shows that the server answered
  // this very request as a WebSocket server.
  if (!head.GetNormalizedHeader("Sec-WebSocket-Accept", &accept) ||
      accept != ComputeWebSocketAccept(key_)) {
    return std::string("Incorrect 'Sec-WebSocket-Accept' header value");
  }
  // BuildRequestHeaders offers no extension. Accepting one the server names would let it use a
  // framing this side did not agree to.
  if (head.HasHeader("Sec-WebSocket-Extensions")) {
    return std::string("Extension not offered");
  }
  return CheckSelectedProtocol(head);
}

std::optional<std::string> WebSocketConnection::CheckSelectedProtocol(
    const net::HttpResponseHeaders& head) const {
  std::string requested;
  request_headers_.GetHeader("Sec-WebSocket-Protocol", &requested);
  std::string selected;
  head.GetNormalizedHeader("Sec-WebSocket-Protocol", &selected);
  // Without a selected protocol the handshake passes only if none was requested. The opposite
  // case, a selection nobody asked for, finds no item in the loop below and ends in the mismatch
  // message.
  if (selected.empty()) {
    if (requested.empty()) {
      return std::nullopt;
    }
    return std::string(
        "Sent non-empty 'Sec-WebSocket-Protocol' header but no response was "
        "received");
  }
  // The server picks one of the offered names, exactly as offered.
  for (std::string_view rest = requested; !rest.empty();) {
    const size_t comma = rest.find(',');
    std::string_view item = rest.substr(0, comma);
    while (!item.empty() && item.front() == ' ') {
      item.remove_prefix(1);
    }
    while (!item.empty() && item.back() == ' ') {
      item.remove_suffix(1);
    }
    // The comparison is case-sensitive. For the request "chat, superchat", the answer "superchat"
    // matches the second item once its leading space is trimmed, and "Chat" matches nothing.
    if (item == selected) {
      return std::nullopt;
    }
    rest = comma == std::string_view::npos ? std::string_view()
                                           : rest.substr(comma + 1);
  }
  return "'Sec-WebSocket-Protocol' header value '" + selected +
         "' in response does not match any of sent values";
}

void WebSocketConnection::Establish(const net::HttpResponseHeaders& shown) {
  mojo::ScopedDataPipeConsumerHandle readable_consumer;
  mojo::ScopedDataPipeProducerHandle writable_producer;
  // One pipe per direction: this side keeps the producer of readable_ and the consumer of
  // writable_, and the opposite ends go to the page with the response below.
  if (mojo::CreateDataPipe(nullptr, readable_, readable_consumer) !=
          mojo::MOJO_RESULT_OK ||
      mojo::CreateDataPipe(nullptr, writable_producer, writable_) !=
          mojo::MOJO_RESULT_OK) {
    Fail(net::ERR_INSUFFICIENT_RESOURCES, "No data pipe", 101);
    return;
  }
  auto response = std::make_unique<mojom::WebSocketHandshakeResponse>();
  response->url = params_.url;
  response->status_code = shown.response_code();
  response->status_text = shown.GetStatusText();
  response->remote_endpoint = peer_;
  size_t iter = 0;
  std::string name;
  std::string value;
  while (shown.EnumerateHeaderLines(&iter, &name, &value)) {
    response->headers.push_back({name, value});
  }
  shown.GetNormalizedHeader("Sec-WebSocket-Protocol",
                            &response->selected_protocol);
  mojo::PendingRemote<mojom::WebSocket> socket =
      receiver_.BindNewPipeAndPassRemote();
  // When the page lets go of its socket there is nobody to notify, so the connection finishes
  // without an OnDropChannel call.
  receiver_.set_disconnect_handler(
      base::BindOnce(&WebSocketConnection::Finish, weak_factory_.GetWeakPtr()));
  mojo::PendingReceiver<mojom::WebSocketClient> client_receiver =
      client_.BindNewPipeAndPassReceiver();
  // The two watchers resume a transfer that had to wait. DeliverIncoming and ReadOutgoing arm them
  // when a pipe is full or empty, and the weak pointer covers a notification that outlives this
  // object.
  readable_watcher_.Watch(readable_.pipe(), mojo::MOJO_HANDLE_SIGNAL_WRITABLE,
                          base::BindRepeating(
                              [](base::WeakPtr<WebSocketConnection> self,
                                 mojo::MojoResult, mojo::MojoHandleSignals) {
                                if (self) {
                                  self->DeliverIncoming();
                                }
                              },
                              weak_factory_.GetWeakPtr()));
  writable_watcher_.Watch(writable_.pipe(), mojo::MOJO_HANDLE_SIGNAL_READABLE,
                          base::BindRepeating(
                              [](base::WeakPtr<WebSocketConnection> self,
                                 mojo::MojoResult, mojo::MojoHandleSignals) {
                                if (self) {
                                  self->ReadOutgoing();
                                }
                              },
                              weak_factory_.GetWeakPtr()));
  // Has to come before ParseFrames and DropChannel, which do nothing in other states. It also
  // switches Fail from reporting a handshake failure to dropping the channel.
  state_ = State::kOpen;
  handshake_client_->OnConnectionEstablished(
      std::move(socket), std::move(client_receiver), std::move(response),
      std::move(readable_consumer), std::move(writable_producer));
  // Frames that came right behind the head, or while a handler was being asked, are already in the
  // parser, and no later read is certain to trigger them.
  ParseFrames();
  // OnTransportClosed merely noted an end that fell into a question about the head. It will not be
  // called on again for it, so the drop is reported here.
  if (transport_closed_) {
    DropChannel(/*was_clean=*/false, kCloseAbnormal, std::string());
  }
}

void WebSocketConnection::StartReceiving() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // Until this is set, data and close frames stay queued in incoming_, while pings are still
  // answered, because ParseFrames handles them directly.
  receiving_ = true;
  DeliverIncoming();
}

void WebSocketConnection::ParseFrames() {
  // The state is tested on each round because handling a frame can end the connection.
  while (state_ == State::kOpen) {
    std::optional<WebSocketFrameParser::Frame> frame = parser_.Next();
    if (!frame) {
      break;
    }
    if (std::optional<std::string> problem = CheckSequence(*frame)) {
      Fail(net::ERR_WS_PROTOCOL_ERROR, *problem, 0);
      return;
    }
    // Pings and pongs must leave before CheckText. A ping between two fragments of a text message
    // would otherwise clear receiving_text_, and the remaining fragments would go unchecked.
    switch (frame->opcode) {
      case WebSocketOpcode::kPing:
        SendFrame(WebSocketOpcode::kPong, true, frame->payload);
        continue;
      case WebSocketOpcode::kPong:
        continue;
      default:
        break;
    }
    if (!CheckText(*frame)) {
      return;
    }
    // The size is added before the payload is moved away. Close frames join the same queue, so the
    // page gets the data sent before a close first.
    incoming_bytes_ += frame->payload.size();
    incoming_.push_back({frame->opcode, frame->fin, std::move(frame->payload)});
  }
  // The parser returns no frame both when bytes are missing and when they are invalid; only the
  // error tells the two apart.
  if (parser_.error() != WebSocketFrameParser::Error::kNone) {
    Fail(net::ERR_WS_PROTOCOL_ERROR, "Invalid frame", 0);
    return;
  }
  DeliverIncoming();
}

std::optional<std::string> WebSocketConnection::CheckSequence(
    const WebSocketFrameParser::Frame& frame) {
  if (frame.masked) {
    return std::string("A server must not mask any frames");
  }
  if (IsControlOpcode(frame.opcode)) {
    return std::nullopt;
  }
  const bool continuation = frame.opcode == WebSocketOpcode::kContinuation;
  // A continuation is required inside a message and forbidden outside one. A text frame without
  // fin sets in_message_, continuations without fin keep it set, and the one with fin clears it.
  // Control frames returned earlier, so they may stand between fragments.
  if (continuation != in_message_) {
    return std::string(continuation ? "Continuation frame without a message"
                                    : "New message inside a fragmented one");
  }
  in_message_ = !frame.fin;
  return std::nullopt;
}

bool WebSocketConnection::CheckText(const WebSocketFrameParser::Frame& frame) {
  // A continuation has no type of its own and keeps the one set by the frame that began its
  // message.
  if (frame.opcode != WebSocketOpcode::kContinuation) {
    receiving_text_ = frame.opcode == WebSocketOpcode::kText;
  }
  if (!receiving_text_) {
    return true;
  }
  // The decoder keeps its state between fragments, so a character may be split: C3 at the end of
  // one frame and A9 at the start of the next are valid together. Finish is asked only at the last
  // fragment, where an incomplete character is an error.
  if (utf8_.Feed(frame.payload) && (!frame.fin || utf8_.Finish())) {
    return true;
  }
  // The server hears why; the page sees the channel fail.
  std::string payload("\x03\xEF", 2);
  // The payload begins with the close code, high byte first: 03 EF is 1007. The frame is written
  // before Fail, since Fail finishes the connection and CloseAfterWrites comes after what is
  // already queued.
  SendFrame(WebSocketOpcode::kClose, true, payload + "Invalid UTF-8");
  close_sent_ = true;
  Fail(net::ERR_WS_PROTOCOL_ERROR, "Could not decode a text frame as UTF-8", 0);
  return false;
}

void WebSocketConnection::DeliverIncoming() {
  while (receiving_ && state_ == State::kOpen && !incoming_.empty()) {
    Incoming& frame = incoming_.front();
    if (frame.opcode == WebSocketOpcode::kClose) {
      // The payload is moved out first because pop_front destroys the frame that holds it.
      // HandleClose ends the channel, so the loop must not go on.
      std::string payload = std::move(frame.payload);
      incoming_.pop_front();
      HandleClose(payload);
      return;
    }
    mojom::WebSocketMessageType type =
        mojom::WebSocketMessageType::kContinuation;
    // Only the first piece of a message carries its type. With room for 60 bytes, a final text
    // frame of 100 is announced as 60 bytes of text, not final, and later as a continuation of 40,
    // final.
    if (frame.written == 0 && frame.opcode != WebSocketOpcode::kContinuation) {
      type = frame.opcode == WebSocketOpcode::kText
                 ? mojom::WebSocketMessageType::kText
                 : mojom::WebSocketMessageType::kBinary;
    }
    size_t size = frame.payload.size() - frame.written;
    // WriteData lowers size to what fitted. An empty frame skips the pipe but is still announced
    // below, so empty messages and empty last fragments reach the page.
    if (size > 0) {
      const mojo::MojoResult result =
          readable_.WriteData(frame.payload.data() + frame.written, &size);
      if (result == mojo::MOJO_RESULT_SHOULD_WAIT) {
        // The frame stays at the front with its written count, and the watcher calls this method
        // again when the pipe has room.
        readable_watcher_.ArmOrNotify();
        break;
      }
      if (result != mojo::MOJO_RESULT_OK) {
        Fail(net::ERR_CONNECTION_CLOSED, "The page stopped reading", 0);
        return;
      }
    }
    frame.written += size;
    incoming_bytes_ -= size;
    const bool whole = frame.written == frame.payload.size();
    client_->OnDataFrame(frame.fin && whole, type, size);
    if (whole) {
      incoming_.pop_front();
    }
  }
  ReleaseConsumed();
}

void WebSocketConnection::HandleClose(const std::string& payload) {
  // A payload too short for a code is reported as 1005 with no reason. Otherwise the bytes 03 E8
  // give 3 * 256 + 232 = 1000. The casts to uint8_t matter where char is signed, as E8 would turn
  // negative and spoil the upper bits.
  uint16_t code = kCloseNoStatus;
  std::string reason;
  if (payload.size() >= 2) {
    code = static_cast<uint16_t>((static_cast<uint8_t>(payload[0]) << 8) |
                                 static_cast<uint8_t>(payload[1]));
    reason = payload.substr(2);
  }
  // If the server closes first, the page is told and the server gets its own code back without the
  // reason. If this side closed first, the frame is the awaited answer and nothing more is sent.
  if (!close_sent_) {
    client_->OnClosingHandshake();
    SendFrame(WebSocketOpcode::kClose, true,
              payload.size() >= 2 ? payload.substr(0, 2) : std::string());
    close_sent_ = true;
  }
  DropChannel(/*was_clean=*/true, code, reason);
}

void WebSocketConnection::SendMessage(mojom::WebSocketMessageType type,
                                      uint64_t data_length) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  if (close_sent_ || pending_close_) {
    return;
  }
  // Holds only type and length; the bytes come through the data pipe in the same order as these
  // entries, which is how ReadOutgoing knows where one message ends.
  outgoing_.push_back({type, data_length});
  ReadOutgoing();
}

void WebSocketConnection::ReadOutgoing() {
  std::string buffer;
  // A slow server holds the page's bytes in its pipe, not here.
  while (state_ == State::kOpen && !outgoing_.empty() &&
         unsent_bytes_ < kMaxUnsent) {
    Outgoing& message = outgoing_.front();
    size_t size = static_cast<size_t>(
        std::min<uint64_t>(message.remaining, kMaxOutgoingChunk));
    buffer.resize(size);
    // A message of length zero reads nothing from the pipe but still produces one empty frame with
    // fin set.
    if (size > 0) {
      const mojo::MojoResult result = writable_.ReadData(buffer.data(), &size);
      if (result == mojo::MOJO_RESULT_SHOULD_WAIT) {
        writable_watcher_.ArmOrNotify();
        return;
      }
      if (result != mojo::MOJO_RESULT_OK) {
        Fail(net::ERR_CONNECTION_CLOSED, "The page stopped writing", 0);
        return;
      }
    }
    // ReadData may return less than was asked for, and the frame carries just what arrived.
    buffer.resize(size);
    WebSocketOpcode opcode = WebSocketOpcode::kContinuation;
    if (!message.started) {
      opcode = message.type == mojom::WebSocketMessageType::kBinary
                   ? WebSocketOpcode::kBinary
                   : WebSocketOpcode::kText;
    }
    message.started = true;
    message.remaining -= size;
    // Each chunk becomes a frame. With all its bytes ready, a text of 2.5 MiB goes out as text of
    // 1 MiB and a continuation of 1 MiB; that passes kMaxUnsent, so the last 0.5 MiB, with fin,
    // waits for OnTransportWritten.
    const bool fin = message.remaining == 0;
    SendFrame(opcode, fin, buffer);
    if (fin) {
      outgoing_.pop_front();
    }
  }
  // A close held back by StartClosingHandshake goes out once the last message has been framed. If
  // the loop stopped at the unsent limit, outgoing_ is not empty and the close keeps waiting.
  if (state_ == State::kOpen && outgoing_.empty() && pending_close_) {
    PendingClose close = std::move(*pending_close_);
    pending_close_.reset();
    SendClose(close.code, close.reason);
  }
}

void WebSocketConnection::StartClosingHandshake(uint16_t code,
                                                const std::string& reason) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // Only the first close counts; a repeated one neither sends a second frame nor replaces the code
  // that is waiting.
  if (close_sent_ || pending_close_ || state_ != State::kOpen) {
    return;
  }
  // The page's messages sent before the close go out before it, though
  // their bytes may still be on their way through the pipe.
  if (!outgoing_.empty()) {
    pending_close_ = PendingClose{code, reason};
    return;
  }
  SendClose(code, reason);
}

void WebSocketConnection::SendClose(uint16_t code, const std::string& reason) {
  std::string payload;
  // 1005 stands for the absence of a code, so it is sent as an empty payload. The reason is cut to
  // 123 bytes because a control frame carries at most 125 and the code takes two.
  if (code != kCloseNoStatus) {
    payload.push_back(static_cast<char>(code >> 8));
    payload.push_back(static_cast<char>(code & 0xFF));
    payload += reason.substr(0, 123);
  }
  SendFrame(WebSocketOpcode::kClose, true, payload);
  // From here on SendMessage ignores new messages, and HandleClose treats a close from the server
  // as the answer to this one.
  close_sent_ = true;
  // A server that never answers does not keep the connection.
  base::SequencedTaskRunner::GetCurrentDefault()->PostDelayedTask(
      FROM_HERE,
      base::BindOnce(&WebSocketConnection::DropChannel,
                     weak_factory_.GetWeakPtr(), /*was_clean=*/false,
                     kCloseAbnormal, std::string()),
      kClosingHandshakeTimeout);
}

void WebSocketConnection::SendFrame(WebSocketOpcode opcode,
                                    bool fin,
                                    std::string_view payload) {
  uint8_t mask[4];
  // The protocol requires a client to mask its frames, and each frame gets a new mask.
  GenerateWebSocketMask(mask);
  std::string frame;
  // 14 bytes cover the longest frame header: two basic bytes, eight of extended length and four of
  // mask.
  frame.reserve(payload.size() + 14);
  AppendWebSocketFrame(opcode, fin, payload, mask, &frame);
  unsent_bytes_ += frame.size();
  transport_->Write(std::move(frame));
}

void WebSocketConnection::ReleaseConsumed() {
  // In batches: the transport reads on until it holds a megabyte
  // unconsumed, and every task to it wakes the network thread.
  if (transport_ && owed_consumed_ >= kConsumedBatch &&
      incoming_bytes_ < kMaxQueuedIncoming) {
    transport_->Consumed(owed_consumed_);
    owed_consumed_ = 0;
  }
}

void WebSocketConnection::OnTransportWritten(size_t bytes) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  const bool was_full = unsent_bytes_ >= kMaxUnsent;
  // The handshake request is written without being counted in unsent_bytes_, so a report can
  // exceed the count; the minimum keeps the unsigned value from wrapping.
  unsent_bytes_ -= std::min(bytes, unsent_bytes_);
  // Reading resumes only when the count falls below the limit. In other cases ReadOutgoing is not
  // held up by the limit but by an empty queue or pipe.
  if (was_full && unsent_bytes_ < kMaxUnsent) {
    ReadOutgoing();
  }
}

void WebSocketConnection::OnTransportClosed(int error) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // A server may close after its head (a 401 does); the answers to the
  // questions about the head decide.
  if (state_ == State::kAsking && head_read_) {
    transport_closed_ = true;
    return;
  }
  if (state_ == State::kOpen) {
    // Frames that arrived before the end still reach the page first.
    ParseFrames();
    // ParseFrames may already have ended the channel through a close or an error; the state check
    // in DropChannel then prevents a second report.
    DropChannel(/*was_clean=*/false, kCloseAbnormal, std::string());
    return;
  }
  // An orderly end arrives as net::OK, which would make no sense as the code of a failure and is
  // replaced.
  Fail(error == net::OK ? net::ERR_CONNECTION_CLOSED : error,
       "Connection closed before the handshake ended", 0);
}

void WebSocketConnection::Fail(int net_error,
                               const std::string& message,
                               int response_code) {
  if (state_ == State::kDone) {
    return;
  }
  // An open channel has no handshake left to fail. The page gets an unclean drop with the message
  // as its reason, and the network error and response code are not passed on.
  if (state_ == State::kOpen) {
    DropChannel(/*was_clean=*/false, kCloseAbnormal, message);
    return;
  }
  if (handshake_client_.is_connected()) {
    handshake_client_->OnFailure(message, net_error, response_code);
  }
  handshake_client_.ResetWithReason(kHandshakeFailedReason, message);
  Finish();
}

void WebSocketConnection::DropChannel(bool was_clean,
                                      uint16_t code,
                                      const std::string& reason) {
  // The closing timer can fire after the channel has ended by other means, and this check turns
  // that call into nothing.
  if (state_ != State::kOpen) {
    return;
  }
  client_->OnDropChannel(was_clean, code, reason);
  Finish();
}

void WebSocketConnection::Finish() {
  if (state_ == State::kDone) {
    return;
  }
  // Set before the cleanup, so that calls made in the course of it find the connection finished.
  state_ = State::kDone;
  readable_watcher_.Cancel();
  writable_watcher_.Cancel();
  if (transport_) {
    // Frames already written, such as the reply to a server's close, still go out before the
    // transport closes.
    transport_->CloseAfterWrites();
  }
  if (on_done_) {
    // The callback is moved out and so runs once at most; it comes last, when the state and
    // watchers are already settled.
    std::move(on_done_).Run(this);
  }
}

}  // namespace network
