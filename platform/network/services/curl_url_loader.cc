#include "platform/network/services/curl_url_loader.h"

#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/platform_journal.h"
#include "platform/base/strings/string_number_conversions.h"
#include "platform/base/strings/string_util.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/network/net/base/curl_net_errors.h"
#include "platform/network/net/base/ip_address.h"
#include "platform/network/net/base/load_flags.h"
#include "platform/network/net/base/mime_util.h"
#include "platform/network/net/base/net_errors.h"
#include "platform/network/net/base/network_quality_estimator.h"
#include "platform/network/net/base/network_thread.h"
#include "platform/network/net/cert/openssl_verify.h"
#include "platform/network/net/cert/test_root_certs.h"
#include "platform/network/net/cookies/cookie_store.h"
#include "platform/network/net/cookies/cookie_util.h"
#include "platform/network/net/http/http_util.h"
#include "platform/network/net/proxy_resolution/proxy_config.h"
#include "platform/network/net/ssl/ssl_cipher_filter.h"
#include "platform/network/net/url_request/redirect_util.h"
#include "platform/network/net/url_request/referrer_policy.h"
#include "platform/network/public/mojom/url_load_options.h"
#include "platform/network/services/response_head_reader.h"
#include "platform/network/url/origin.h"

namespace network {
namespace {

// Bytes of body the MIME type is sniffed from when the head names none.
constexpr size_t kSniffBytes = 1024;

// FollowRedirect asks this of the new URL; a redirect to any other scheme ends the load with
// ERR_UNSAFE_REDIRECT.
bool IsServedScheme(const GURL& url) {
  return url.SchemeIs("http") || url.SchemeIs("https") || url.SchemeIs("ws") ||
         url.SchemeIs("wss");
}

// A port that is absent or does not parse gives the scheme's default: 443 for https and wss, 80
// otherwise.
int PortOf(const GURL& url) {
  int port = 0;
  if (!url.port().empty() && base::StringToInt(url.port(), &port)) {
    return port;
  }
  return url.SchemeIs("https") || url.SchemeIs("wss") ? 443 : 80;
}

// Takes the brackets off an IPv6 literal: "[::1]" becomes "::1", the form that the address parser
// and OpenSSL's address check read.
std::string HostOf(const GURL& url) {
  const std::string& host = url.host();
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    return host.substr(1, host.size() - 2);
  }
  return host;
}

// How libcurl's lists write an address.
std::string CurlAddress(const net::IPAddress& address) {
  // Colons separate the fields of those lists, so an IPv6 address has to stand in brackets.
  return address.IsIPv6() ? "[" + address.ToString() + "]" : address.ToString();
}

std::vector<uint8_t> DerOf(X509* certificate) {
  // With a null pointer on entry i2d_X509 allocates the buffer itself, so it has to be given back
  // with OPENSSL_free. A certificate that cannot be encoded yields an empty vector.
  unsigned char* der = nullptr;
  const int length = i2d_X509(certificate, &der);
  if (length <= 0) {
    return {};
  }
  std::vector<uint8_t> bytes(der, der + length);
  OPENSSL_free(der);
  return bytes;
}

// The chain a server sent, leaf first; null when it sent none.
scoped_refptr<net::X509Certificate> ChainOf(X509* leaf,
                                            STACK_OF(X509) * others) {
  if (!leaf) {
    return nullptr;
  }
  std::vector<uint8_t> leaf_der = DerOf(leaf);
  std::vector<std::vector<uint8_t>> intermediates;
  for (int i = 0; others && i < sk_X509_num(others); ++i) {
    std::vector<uint8_t> der = DerOf(sk_X509_value(others, i));
    // The chain OpenSSL gives a client begins with the leaf itself, so the leaf is left out here
    // or it would appear again among the intermediates.
    if (der != leaf_der) {
      intermediates.push_back(std::move(der));
    }
  }
  return net::X509Certificate::CreateFromBuffer(std::move(leaf_der),
                                                std::move(intermediates));
}

// libcurl's mask for a challenge's scheme; 0 for one it does not speak.
unsigned long AuthMaskOf(std::string_view scheme) {  // NOLINT(runtime/int)
  if (base::EqualsCaseInsensitiveASCII(scheme, "basic")) {
    return CURLAUTH_BASIC;
  }
  if (base::EqualsCaseInsensitiveASCII(scheme, "digest")) {
    return CURLAUTH_DIGEST;
  }
  if (base::EqualsCaseInsensitiveASCII(scheme, "ntlm")) {
    return CURLAUTH_NTLM;
  }
  if (base::EqualsCaseInsensitiveASCII(scheme, "negotiate")) {
    return CURLAUTH_NEGOTIATE;
  }
  return 0;
}

// The realm parameter of a challenge ("Basic realm=\"x\", ...").
std::string RealmOf(std::string_view challenge) {
  // The search runs on a lower-cased copy of the same length, so its offset fits the original and
  // the realm keeps its case: Basic Realm="Staff Area" gives Staff Area.
  const std::string lower = base::ToLowerASCII(challenge);
  size_t at = lower.find("realm=");
  if (at == std::string::npos) {
    return std::string();
  }
  std::string_view rest = challenge.substr(at + 6);
  if (!rest.empty() && rest.front() == '"') {
    rest.remove_prefix(1);
    return std::string(rest.substr(0, rest.find('"')));
  }
  // An unquoted realm ends at the first comma or space, or at the end of the text.
  return std::string(rest.substr(0, rest.find_first_of(", ")));
}

// A child's request that the network must refuse without trying.
bool IsMalformed(const ResourceRequest& request, bool is_trusted) {
  // Method and headers are handed to libcurl as plain text, so a line break or space in the wrong
  // place would change the shape of the request on the wire.
  if (!net::HttpUtil::IsToken(request.method)) {
    return true;
  }
  for (const auto* headers : {&request.headers, &request.cors_exempt_headers}) {
    for (const auto& header : headers->GetHeaderVector()) {
      if (!net::HttpUtil::IsValidHeaderName(header.key) ||
          !net::HttpUtil::IsValidHeaderValue(header.value)) {
        return true;
      }
    }
  }
  if (request.priority < kRequestPriorityIdle ||
      request.priority > kRequestPriorityHighest) {
    return true;
  }
  // Trusted parameters from a requester that is not trusted make the whole request malformed; they
  // are not just ignored.
  return request.trusted_params.has_value() && !is_trusted;
}

// An HTTP/2 stream's weight (1 to 256) for a request priority: the six
// priorities share the range evenly, highest at the top.
long StreamWeightFor(int32_t priority) {  // NOLINT(runtime/int)
  // With six levels the integer results are 42, 85, 128, 170, 213 and 256. The added 1 keeps the
  // lowest level above 0, which is no valid weight.
  constexpr long kMaxWeight = 256;        // NOLINT(runtime/int)
  constexpr long kLevels = kRequestPriorityHighest - kRequestPriorityIdle + 1;
  return kMaxWeight * (priority - kRequestPriorityIdle + 1) / kLevels;
}

std::string CurlProxyUri(const net::ProxyServer& server) {
  // An IPv6 host is known by its colon and put in brackets, so that the port after it can be told
  // apart.
  const std::string host_port =
      (server.host().find(':') != std::string::npos ? "[" + server.host() + "]"
                                                    : server.host()) +
      ":" + base::NumberToString(server.port());
  switch (server.scheme()) {
    case net::ProxyServer::SCHEME_HTTP:
      return "http://" + host_port;
    case net::ProxyServer::SCHEME_HTTPS:
      return "https://" + host_port;
    case net::ProxyServer::SCHEME_SOCKS4:
      return "socks4a://" + host_port;
    case net::ProxyServer::SCHEME_SOCKS5:
      // The proxy resolves the name, as the engine's SOCKS 5 does.
      return "socks5h://" + host_port;
    default:
      return std::string();
  }
}

// Answers one challenge for a loader and goes with its pipe; a pipe that
// closes unanswered answers with no credentials.
class AuthResponder : public mojom::AuthChallengeResponder {
 public:
  using Done =
      base::OnceCallback<void(const std::optional<net::AuthCredentials>&)>;

  static void Bind(mojo::PendingReceiver<mojom::AuthChallengeResponder> pipe,
                   Done done) {
    // The responder belongs to its pipe: nothing else keeps a pointer to it, and the disconnect
    // handler below is what deletes it.
    auto* responder = new AuthResponder(std::move(pipe), std::move(done));
    responder->receiver_.set_disconnect_handler(base::BindOnce(
        [](AuthResponder* responder) {
          // After a real answer done_ is already used up, so this call does nothing. Without one
          // it tells the loader to go on with no credentials.
          responder->OnAuthCredentials(std::nullopt);
          delete responder;
        },
        responder));
  }

  void OnAuthCredentials(
      const std::optional<net::AuthCredentials>& credentials) override {
    // The callback runs once at most; a second answer on the same pipe is ignored.
    if (done_) {
      std::move(done_).Run(credentials);
    }
  }

 private:
  AuthResponder(mojo::PendingReceiver<mojom::AuthChallengeResponder> pipe,
                Done done)
      : receiver_(this, std::move(pipe)), done_(std::move(done)) {}

  mojo::Receiver<mojom::AuthChallengeResponder> receiver_;
  Done done_;
};

// Answers one client-certificate request for a loader and goes with its
// pipe; a pipe that closes unanswered cancels.
class CertificateResponder : public mojom::ClientCertificateResponder {
 public:
  using Done = base::OnceCallback<void(
      std::optional<TransferContext::ClientCertificate>)>;

  static void Bind(
      mojo::PendingReceiver<mojom::ClientCertificateResponder> pipe,
      Done done) {
    // Lives until its pipe closes, as AuthResponder does.
    auto* responder =
        new CertificateResponder(std::move(pipe), std::move(done));
    responder->receiver_.set_disconnect_handler(base::BindOnce(
        [](CertificateResponder* responder) {
          // Has an effect just when no answer came before, since a given answer has used up done_.
          responder->CancelRequest();
          delete responder;
        },
        responder));
  }

  void ContinueWithCertificate(
      scoped_refptr<net::X509Certificate> certificate,
      const std::string& /*provider_name*/,
      const std::vector<uint16_t>& /*algorithm_preferences*/,
      const std::vector<uint8_t>& private_key) override {
    if (done_) {
      // Certificate and key travel together, the key as raw bytes that ClientCertificateCallback
      // decodes during the next handshake.
      std::move(done_).Run(TransferContext::ClientCertificate{
          std::move(certificate), private_key});
    }
  }
  void ContinueWithoutCertificate() override {
    if (done_) {
      // A ClientCertificate that holds no certificate means "go on without one", while
      // CancelRequest's nullopt means "give up". OnClientCertificateAnswer treats the two
      // differently.
      std::move(done_).Run(TransferContext::ClientCertificate{});
    }
  }
  void CancelRequest() override {
    if (done_) {
      std::move(done_).Run(std::nullopt);
    }
  }

 private:
  CertificateResponder(
      mojo::PendingReceiver<mojom::ClientCertificateResponder> pipe,
      Done done)
      : receiver_(this, std::move(pipe)), done_(std::move(done)) {}

  mojo::Receiver<mojom::ClientCertificateResponder> receiver_;
  Done done_;
};

int ReservedSslIndex() {
  // An ex_data slot is taken for the whole process, so it is reserved once and shared by all
  // loaders. The SSL callbacks find their loader through it.
  static const int index =
      SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
  return index;
}

}  // namespace

CurlURLLoader::Params::Params() = default;
CurlURLLoader::Params::Params(Params&&) = default;
CurlURLLoader::Params& CurlURLLoader::Params::operator=(Params&&) = default;
CurlURLLoader::Params::~Params() = default;

// static
void CurlURLLoader::Start(Params params) {
  DCHECK(net::NetworkThread::Get()->RunsTasksInCurrentSequence());
  if (params.context->is_shut_down()) {
    // Dropping the pipes tells the requester.
    return;
  }
  // Not held by the caller: the loader deletes itself. Begin may already do so, for instance for a
  // malformed request, so the pointer must not be used after it.
  auto* loader = new CurlURLLoader(std::move(params));
  loader->Begin();
}

CurlURLLoader::CurlURLLoader(Params params)
    : receiver_(this, std::move(params.receiver)),
      client_(std::move(params.client)),
      request_id_(params.request_id),
      options_(params.options),
      request_(std::move(params.request)),
      process_id_(params.process_id),
      is_trusted_(params.is_trusted),
      is_top_level_navigation_(params.is_top_level_navigation),
      context_(std::move(params.context)),
      settings_(context_->GetSettings()),
      cache_(
          std::make_unique<HttpCacheTransaction>(context_->http_cache(),
                                                 settings_.http_cache_enabled)),
      dictionary_(std::make_unique<SharedDictionaryTransaction>(
          context_->shared_dictionary_store())) {
  if (params.observer.is_valid()) {
    observer_.Bind(std::move(params.observer));
    // An observer that goes unasked answers nothing: the load goes on as
    // without one.
    observer_.set_disconnect_handler(base::BindOnce(
        [](CurlURLLoader* self) {
          self->observer_.reset();
          // A certificate error is answered through a plain callback on the observer's pipe, so a
          // lost observer has to be noticed here. Credentials and client certificates have
          // responder pipes of their own, whose closing counts as an answer.
          if (self->waiting_ == Waiting::kCertificate) {
            self->waiting_ = Waiting::kNone;
            // Completing deletes the loader, so this has to stay the last step.
            self->Complete(self->cert_error_);
          }
        },
        base::Unretained(this)));
  }
  if (params.header_client.is_valid()) {
    header_client_.Bind(std::move(params.header_client));
    header_client_.set_disconnect_handler(base::BindOnce(
        [](CurlURLLoader* self) {
          self->header_client_.reset();
          // Copied and cleared first, because the step that follows may start a new wait or delete
          // the loader.
          const Waiting waiting = self->waiting_;
          self->waiting_ = Waiting::kNone;
          if (waiting == Waiting::kBeforeSend) {
            // The load goes on with the headers as SendHeaders built them, or below with the head
            // as the server sent it.
            self->ResolveHost();
          } else if (waiting == Waiting::kHeadersReceived) {
            self->HandleHead();
          }
        },
        base::Unretained(this)));
  }
  upload_ = std::make_unique<UploadBody>(
      std::move(params.upload),
      base::BindRepeating(&CurlURLLoader::OnUploadReadable,
                          weak_factory_.GetWeakPtr()));
  // Closing either pipe ends the load.
  receiver_.set_disconnect_handler(
      base::BindOnce([](CurlURLLoader* self) { delete self; }, this));
  client_.set_disconnect_handler(
      base::BindOnce([](CurlURLLoader* self) { delete self; }, this));
  // Gives the context a way to end this load. The weak pointer makes the closure harmless if it
  // runs after the loader has gone.
  loader_id_ = context_->AddLoader(base::BindOnce(
      [](base::WeakPtr<CurlURLLoader> self) {
        if (self) {
          delete self.get();
        }
      },
      weak_factory_.GetWeakPtr()));
}

CurlURLLoader::~CurlURLLoader() {
  // Must come before the members go, since libcurl's callbacks hold a raw pointer to this loader.
  StopTransfer();
  context_->RemoveLoader(loader_id_);
}

void CurlURLLoader::StopTransfer() {
  // libcurl requires a handle to leave its multi handle before cleanup. A transfer that has ended
  // by itself has running_ false already and is not removed again.
  if (running_) {
    net::NetworkThread::Get()->RemoveTransfer(easy_);
    running_ = false;
  }
  if (easy_) {
    curl_easy_cleanup(easy_);
    easy_ = nullptr;
  }
  // libcurl keeps pointers to these lists and does not copy them, so they are freed after the
  // handle that uses them.
  for (curl_slist** list : {&header_list_, &resolve_list_, &connect_to_list_}) {
    curl_slist_free_all(*list);
    *list = nullptr;
  }
  // Without this the watcher could still call OnPipeWritable for a transfer that is over.
  writable_watcher_.Cancel();
}

// The start of each attempt, not just of the first: redirects, answers and proxy fallback come
// back here with request_ changed or new credentials in place, so the checks run again. It may
// delete the loader, so callers do nothing with members afterwards.
void CurlURLLoader::Begin() {
  if (IsMalformed(request_, is_trusted_)) {
    Complete(net::ERR_INVALID_ARGUMENT);
    return;
  }
  if (!request_.url.is_valid()) {
    Complete(net::ERR_FAILED);
    return;
  }
  // Judged on the current URL, which after a redirect is the new one.
  if (!request_.url.SchemeIs("http") && !request_.url.SchemeIs("https")) {
    Complete(net::ERR_UNKNOWN_URL_SCHEME);
    return;
  }
  const TransferContext::Conditions& conditions = settings_.conditions;
  if (conditions.offline) {
    Complete(net::ERR_INTERNET_DISCONNECTED);
    return;
  }
  // Bound weakly, because with an emulated latency the loader may be deleted before the delay is
  // over.
  base::OnceClosure start = base::BindOnce(
      [](base::WeakPtr<CurlURLLoader> self) {
        if (self) {
          self->upload_->Start(base::BindOnce(
              &CurlURLLoader::OnUploadReady, self->weak_factory_.GetWeakPtr()));
        }
      },
      weak_factory_.GetWeakPtr());
  // An emulated latency delays the load's start.
  if (conditions.latency.is_positive()) {
    base::SequencedTaskRunner::GetCurrentDefault()->PostDelayedTask(
        FROM_HERE, std::move(start), conditions.latency);
    return;
  }
  // Without latency the upload is started in the same call.
  std::move(start).Run();
}

// A body that cannot be made ready ends the load before any header is built or host looked up.
void CurlURLLoader::OnUploadReady(int net_error) {
  if (net_error != net::OK) {
    Complete(net_error);
    return;
  }
  SendHeaders();
}

void CurlURLLoader::SendHeaders() {
  // Built afresh from request_ on each attempt, so changes the header client made to an earlier
  // attempt do not carry over, and Origin, Referer and the cookies follow the current URL.
  headers_ = request_.headers;
  headers_.MergeFrom(request_.cors_exempt_headers);
  // The body alone says how long it is.
  headers_.RemoveHeader("Content-Length");
  headers_.RemoveHeader("Transfer-Encoding");
  if (!headers_.HasHeader("User-Agent") && !settings_.user_agent.empty()) {
    headers_.SetHeader("User-Agent", settings_.user_agent);
  }
  if (!headers_.HasHeader("Accept-Language") &&
      !settings_.accept_language.empty()) {
    headers_.SetHeader("Accept-Language", settings_.accept_language);
  }
  // A Referer among the given headers is dropped; the one sent comes from request_.referrer under
  // its policy.
  headers_.RemoveHeader("Referer");
  if (settings_.enable_referrers && request_.referrer.is_valid()) {
    const int32_t policy = request_.referrer_policy;
    // A policy number outside the known range is treated as NO_REFERRER, so a bad value gives away
    // less and not more.
    const GURL referrer =
        net::ReferrerForPolicy(request_.referrer,
                               policy >= 0 && policy <= net::NO_REFERRER
                                   ? static_cast<net::ReferrerPolicy>(policy)
                                   : net::NO_REFERRER,
                               request_.url);
    if (referrer.is_valid()) {
      headers_.SetHeader("Referer", referrer.spec());
    }
  }
  // A request that may change state says where it came from, as one in
  // cors mode to another origin does.
  if (!headers_.HasHeader("Origin") && !request_.request_initiator.empty() &&
      ((request_.mode == kRequestModeCors &&
        url::Origin::Create(request_.url).Serialize() !=
            request_.request_initiator) ||
       (request_.method != "GET" && request_.method != "HEAD"))) {
    headers_.SetHeader("Origin", request_.request_initiator);
  }
  // What the request's cache mode asks of caches on the way.
  if (request_.load_flags &
      (net::LOAD_BYPASS_CACHE | net::LOAD_DISABLE_CACHE)) {
    // Set just when missing, so a request that brings its own cache headers keeps them.
    headers_.SetHeaderIfMissing("Pragma", "no-cache");
    headers_.SetHeaderIfMissing("Cache-Control", "no-cache");
  } else if (request_.load_flags & net::LOAD_VALIDATE_CACHE) {
    headers_.SetHeaderIfMissing("Cache-Control", "max-age=0");
  }
  AddCookieHeader();
  // The dictionary code may add to the headers, so it runs before the header client sees them. Its
  // result decides in ConfigureTransfer who negotiates the content encoding.
  dictionary_offered_ = dictionary_->BeforeSend(request_, &headers_);
  if (!header_client_) {
    ResolveHost();
    return;
  }
  // Set before the call, so that the header client's disconnect handler knows where to resume if
  // no reply comes.
  waiting_ = Waiting::kBeforeSend;
  // The reply is taken just for the attempt that asked. If the load has moved on, attempt_ is
  // higher and the reply is dropped.
  const uint64_t attempt = attempt_;
  header_client_->OnBeforeSendHeaders(
      headers_, base::BindOnce(
                    [](base::WeakPtr<CurlURLLoader> self, uint64_t attempt,
                       int32_t result,
                       const std::optional<net::HttpRequestHeaders>& headers) {
                      if (self && self->attempt_ == attempt) {
                        self->OnBeforeSendHeaders(result, headers);
                      }
                    },
                    weak_factory_.GetWeakPtr(), attempt));
}

void CurlURLLoader::OnBeforeSendHeaders(
    int32_t result,
    const std::optional<net::HttpRequestHeaders>& headers) {
  waiting_ = Waiting::kNone;
  // The header client may end the load with an error of its own.
  if (result != net::OK) {
    Complete(result);
    return;
  }
  if (headers) {
    // The client's headers replace the whole set. The length and framing headers come out again,
    // because ConfigureTransfer derives them from the body.
    headers_ = *headers;
    headers_.RemoveHeader("Content-Length");
    headers_.RemoveHeader("Transfer-Encoding");
  }
  ResolveHost();
}

void CurlURLLoader::ResolveHost() {
  // True means the cache has taken over the answer, and no lookup or connection is made.
  if (MaybeAnswerFromCache()) {
    return;
  }
  // These name the target even when a proxy is used: the certificate checks and the
  // client-certificate key rely on them.
  host_ = HostOf(request_.url);
  port_ = PortOf(request_.url);
  proxy_.clear();
  // A fallback attempt keeps the list and the index that MaybeFallBackToNextProxy moved on. An
  // attempt for another reason resolves the list again and starts at its head.
  if (!proxy_fallback_) {
    // The list for this URL, tried in order while proxies fail.
    net::ProxyInfo proxy_info;
    proxies_.clear();
    proxy_index_ = 0;
    if (settings_.proxy_config.Resolve(request_.url, &proxy_info)) {
      proxies_ = proxy_info.proxy_list().servers();
    }
  }
  // Holds for one attempt; left set, it would make a redirect reuse the list of the old URL.
  proxy_fallback_ = false;
  // Through a proxy it is the proxy's name that gets looked up here; the target's name is left to
  // the proxy.
  std::string lookup_host = host_;
  int lookup_port = port_;
  if (proxy_index_ < proxies_.size() && !proxies_[proxy_index_].is_direct()) {
    const net::ProxyServer& proxy = proxies_[proxy_index_];
    proxy_ = CurlProxyUri(proxy);
    lookup_host = proxy.host();
    lookup_port = proxy.port();
  }
  const uint64_t attempt = attempt_;
  context_->GetHostResolver()->Resolve(
      lookup_host, static_cast<uint16_t>(lookup_port),
      mojom::ResolveHostParameters(),
      base::BindOnce(
          [](base::WeakPtr<CurlURLLoader> self, uint64_t attempt,
             const net::HostResolveResult& result) {
            if (self && self->attempt_ == attempt) {
              self->OnHostResolved(result);
            }
          },
          weak_factory_.GetWeakPtr(), attempt));
}

void CurlURLLoader::OnHostResolved(const net::HostResolveResult& result) {
  base::PlatformJournal::Record("network.lookup(" +
                                (proxy_.empty() ? host_ : proxy_) + " -> " +
                                base::NumberToString(result.error) + ")");
  // StartTransfer relies on at least one endpoint, so an empty answer counts as a failure even
  // without an error code.
  if (result.error != net::OK || result.endpoints.empty()) {
    if (!proxy_.empty() && MaybeFallBackToNextProxy()) {
      return;
    }
    // The two errors tell the requester whether the site's name or the proxy was the trouble.
    Complete(proxy_.empty() ? net::ERR_NAME_NOT_RESOLVED
                            : net::ERR_PROXY_CONNECTION_FAILED);
    return;
  }
  StartTransfer(result.endpoints);
}

// Moves to the next entry of the list and starts a new attempt. With two proxies the first failure
// moves the index from 0 to 1; the second finds 1 + 1 >= 2 and returns false. After true the
// caller must return at once, since Begin may have deleted the loader.
bool CurlURLLoader::MaybeFallBackToNextProxy() {
  if (proxy_index_ + 1 >= proxies_.size()) {
    return false;
  }
  base::PlatformJournal::Record("network.proxy-fallback(" + proxy_ + ")");
  ++proxy_index_;
  proxy_fallback_ = true;
  // Replies still on their way for the failed proxy become stale with this.
  ++attempt_;
  Begin();
  return true;
}

void CurlURLLoader::StartTransfer(
    const std::vector<net::IPEndPoint>& endpoints) {
  // Ends what is left of the attempt before, such as a 401 response whose body was still paused,
  // and frees its lists. The fields below then start clean. Credentials, the verdict and the
  // redirect count are not among them, since they have to outlast an attempt.
  StopTransfer();
  raw_head_.clear();
  header_bytes_ = 0;
  head_ended_ = false;
  libcurl_challenge_seen_ = false;
  head_.reset();
  redirect_.reset();
  // The gate stays open until a final head arrives; OnHeaderLine closes it while that head is
  // being decided.
  gate_closed_ = false;
  sniffing_ = false;
  sniff_buffer_.clear();
  body_paused_ = false;
  upload_paused_ = false;
  pending_.clear();
  pending_sent_ = 0;
  decoded_body_length_ = 0;
  transfer_result_.reset();
  abort_ = Abort::kNone;
  cert_error_ = net::OK;
  cert_error_info_ = net::SSLInfo();
  client_certificate_requested_ = false;
  easy_ = curl_easy_init();
  // The handle must be fully configured before it is added, because the network thread may start
  // working on it from then on.
  if (!easy_ || !ConfigureTransfer(endpoints) ||
      !net::NetworkThread::Get()->AddTransfer(
          easy_, base::BindOnce(&CurlURLLoader::OnTransferDone,
                                weak_factory_.GetWeakPtr()))) {
    Complete(net::ERR_INSUFFICIENT_RESOURCES);
    return;
  }
  // From now on StopTransfer has to take the handle off the network thread before cleanup.
  running_ = true;
}

bool CurlURLLoader::ConfigureTransfer(
    const std::vector<net::IPEndPoint>& endpoints) {
  CURL* easy = easy_;
  // The fragment stays on this side and is not handed to libcurl. libcurl copies this string, so
  // the temporary may go.
  curl_easy_setopt(easy, CURLOPT_URL,
                   request_.url.GetWithoutRef().spec().c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects are reported to the requester, and it is FollowRedirect that makes the next attempt.
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  // Keeps libcurl from using signals, which do not go well with a process of many threads.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  // Emulated throughputs, as speed limits.
  for (const auto& [throughput, option] :
       {std::pair{settings_.conditions.download_throughput,
                  CURLOPT_MAX_RECV_SPEED_LARGE},
        std::pair{settings_.conditions.upload_throughput,
                  CURLOPT_MAX_SEND_SPEED_LARGE}}) {
    // An infinite or undefined throughput sets no limit. One below 1 would turn into 0, which
    // libcurl reads as unlimited, so it is left out as well. The cap of 1e15 keeps the cast within
    // curl_off_t.
    if (std::isfinite(throughput) && throughput >= 1) {
      curl_easy_setopt(easy, option,
                       static_cast<curl_off_t>(std::min(throughput, 1e15)));
    }
  }
  // Cleared because libcurl writes here just when it has something to say, and TransferError
  // searches the text. The buffer is a member since it must live as long as the handle.
  error_buffer_[0] = '\0';
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error_buffer_);
  curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 64L * 1024);
  // Streams that share an HTTP/2 connection get its bandwidth by priority.
  curl_easy_setopt(easy, CURLOPT_STREAM_WEIGHT,
                   StreamWeightFor(request_.priority));
  // Kept in a member so that the share stays alive for as long as this handle uses it.
  share_ = context_->GetShare();
  share_->Apply(easy);

  // Where to connect: the resolver's addresses, under the rules' port.
  if (proxy_.empty()) {
    const std::string& lookup_host = host_;
    // When the resolver's rules map the host to another port, it differs from port_ here. That
    // decides between a RESOLVE entry, which changes addresses, and a CONNECT_TO entry, which can
    // change the port too.
    const uint16_t mapped_port = endpoints.front().port;
    net::IPAddress literal;
    if (mapped_port == port_ && literal.AssignFromIPLiteral(host_)) {
      // A literal needs no name entry.
    } else if (mapped_port == port_) {
      std::string entry = lookup_host + ":" + base::NumberToString(port_) + ":";
      for (size_t i = 0; i < endpoints.size(); ++i) {
        entry += (i ? "," : "") + CurlAddress(endpoints[i].address);
      }
      resolve_list_ = curl_slist_append(resolve_list_, entry.c_str());
    } else {
      const std::string entry = lookup_host + ":" +
                                base::NumberToString(port_) + ":" +
                                CurlAddress(endpoints.front().address) + ":" +
                                base::NumberToString(mapped_port);
      connect_to_list_ = curl_slist_append(connect_to_list_, entry.c_str());
    }
    // The hook for opening sockets is set for direct connections; behind a proxy libcurl opens
    // them itself.
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION,
                     &CurlURLLoader::OpenSocketCallback);
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, this);
    // Never a proxy from the environment.
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
  } else {
    const GURL proxy_url(proxy_);
    // The proxy's counterpart of the entry above, with the first address found.
    const std::string entry = HostOf(proxy_url) + ":" +
                              base::NumberToString(PortOf(proxy_url)) + ":" +
                              CurlAddress(endpoints.front().address);
    // The proxy's own name; the target's is the proxy's to look up.
    std::string proxy = proxy_;
    // A RESOLVE entry cannot change the port, so with a mapped port the proxy is given by address
    // and port instead of by name.
    if (endpoints.front().port != PortOf(proxy_url)) {
      proxy = proxy_url.scheme() + "://" +
              CurlAddress(endpoints.front().address) + ":" +
              base::NumberToString(endpoints.front().port);
    } else {
      resolve_list_ = curl_slist_append(resolve_list_, entry.c_str());
    }
    curl_easy_setopt(easy, CURLOPT_PROXY, proxy.c_str());
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "");
    // Without this the proxy's reply to CONNECT would reach HeaderCallback and be taken for the
    // head of the response.
    curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  }
  // Set in both branches, with null where a list was not needed.
  curl_easy_setopt(easy, CURLOPT_RESOLVE, resolve_list_);
  curl_easy_setopt(easy, CURLOPT_CONNECT_TO, connect_to_list_);

  // The method and the body.
  const std::optional<uint64_t> size = upload_->size();
  const bool has_body = !upload_->empty();
  if (request_.method == "HEAD") {
    // Besides sending HEAD this tells libcurl to expect no body, whatever Content-Length the head
    // names. Setting just the method's name would leave it waiting for one.
    curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
  } else if (!has_body &&
             (request_.method == "POST" || request_.method == "PUT")) {
    // An empty body still says so.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, "");
    // An explicit size of 0 makes libcurl send "Content-Length: 0" and never ask the read
    // callback.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t{0});
    if (request_.method != "POST") {
      curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request_.method.c_str());
    }
  } else if (has_body) {
    // POST here stands for "send a body from the read callback". For another method the custom
    // request below changes the name on the request line and leaves that machinery as it is.
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_READFUNCTION, &CurlURLLoader::ReadCallback);
    curl_easy_setopt(easy, CURLOPT_READDATA, this);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                     size ? static_cast<curl_off_t>(*size) : curl_off_t{-1});
    if (!size) {
      // With size -1 libcurl learns from this header to send chunks over HTTP/1.1. It is taken out
      // of headers_ again once the list is built, so that it does not stay in the record of what
      // was asked.
      headers_.SetHeader("Transfer-Encoding", "chunked");
    }
    if (request_.method != "POST") {
      curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request_.method.c_str());
    }
  } else if (request_.method != "GET") {
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request_.method.c_str());
  }

  // The headers: ours as given, libcurl's "Expect" never.
  for (const auto& header : headers_.GetHeaderVector()) {
    // libcurl reads "Name:" as an order to leave the header out, and "Name;" as a header with an
    // empty value. An empty X-Flag therefore goes in as "X-Flag;".
    header_list_ = curl_slist_append(
        header_list_, (header.value.empty() ? header.key + ";"
                                            : header.key + ": " + header.value)
                          .c_str());
  }
  headers_.RemoveHeader("Transfer-Encoding");
  // An empty Expect stops libcurl from announcing a larger body with "Expect: 100-continue" and
  // waiting for the server's reply.
  header_list_ = curl_slist_append(header_list_, "Expect:");
  // A body goes without a type unless the request gave one.
  if (!headers_.HasHeader("Content-Type")) {
    // Otherwise libcurl would label a POST body application/x-www-form-urlencoded.
    header_list_ = curl_slist_append(header_list_, "Content-Type:");
  }
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, header_list_);
  std::string encodings = "gzip, deflate";
  if (settings_.enable_brotli) {
    encodings += ", br";
  }
  if (settings_.enable_zstd) {
    encodings += ", zstd";
  }
  // With a dictionary on offer, null keeps libcurl from writing its own Accept-Encoding and from
  // decoding the body; WriteCallback then receives the bytes as encoded. Otherwise libcurl offers
  // this list and decodes by itself.
  curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING,
                   dictionary_offered_ ? nullptr : encodings.c_str());

  // Authentication answered for this load.
  if (server_credentials_) {
    curl_easy_setopt(easy, CURLOPT_HTTPAUTH, auth_scheme_);
    curl_easy_setopt(easy, CURLOPT_USERNAME,
                     base::UTF16ToUTF8(server_credentials_->username).c_str());
    curl_easy_setopt(easy, CURLOPT_PASSWORD,
                     base::UTF16ToUTF8(server_credentials_->password).c_str());
  }
  // Skipped when this attempt goes direct, even if an earlier one needed them.
  if (proxy_credentials_ && !proxy_.empty()) {
    curl_easy_setopt(easy, CURLOPT_PROXYAUTH, proxy_auth_scheme_);
    curl_easy_setopt(easy, CURLOPT_PROXYUSERNAME,
                     base::UTF16ToUTF8(proxy_credentials_->username).c_str());
    curl_easy_setopt(easy, CURLOPT_PROXYPASSWORD,
                     base::UTF16ToUTF8(proxy_credentials_->password).c_str());
  }

  // TLS: the host's roots and ours, our own name check, never off.
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  // Turns off libcurl's own name check, which runs after the handshake and knows nothing of
  // certificates let through by the user. SslContextCallback hands the name to OpenSSL instead, so
  // a mismatch reaches VerifyCallback like other certificate errors.
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 0L);
  // The floor is TLS 1.2 unless the settings ask for 1.3, so a lower minimum in the settings has
  // no effect. The upper bound is set just when the settings stop at 1.2.
  curl_easy_setopt(
      easy, CURLOPT_SSLVERSION,
      (settings_.ssl_config.version_min == mojom::SSLVersion::kTLS13
           ? CURL_SSLVERSION_TLSv1_3
           : CURL_SSLVERSION_TLSv1_2) |
          (settings_.ssl_config.version_max == mojom::SSLVersion::kTLS12
               ? CURL_SSLVERSION_MAX_TLSv1_2
               : CURL_SSLVERSION_MAX_DEFAULT));
  // A session resumed from the handshake that asked would carry no
  // certificate: with an answer for this server, shake hands afresh.
  if (context_->GetClientCertificate(host_ + ":" +
                                     base::NumberToString(port_))) {
    curl_easy_setopt(easy, CURLOPT_SSL_SESSIONID_CACHE, 0L);
    // An open connection was made without the certificate too, so a new one is forced along with
    // the full handshake.
    curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
  }
  // A verifier judges every handshake: no connection or TLS session of
  // another load serves this one, and none serves later loads.
  judged_ = context_->HasVerifier();
  if (judged_) {
    curl_easy_setopt(easy, CURLOPT_SSL_SESSIONID_CACHE, 0L);
    curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
  }
  if (!net::TestRootCerts::GetInstance()->IsEmpty()) {
    // A cached store would keep roots that have gone since.
    curl_easy_setopt(easy, CURLOPT_CA_CACHE_TIMEOUT, 0L);
  }
  // libcurl calls this for a new TLS context after applying its own options, so what is set there
  // has the last word.
  curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION,
                   &CurlURLLoader::SslContextCallback);
  curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, this);

  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION,
                   &CurlURLLoader::HeaderCallback);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CurlURLLoader::WriteCallback);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
  // The progress callback stays silent unless NOPROGRESS is turned off.
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION,
                   &CurlURLLoader::ProgressCallback);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
  // Runs once the connection, with its TLS handshake, is ready and before the request is sent,
  // which is the last point to hold the request back.
  curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION,
                   &CurlURLLoader::PrereqCallback);
  curl_easy_setopt(easy, CURLOPT_PREREQDATA, this);
  StartNetLogging();
  return true;
}

// static
CURLcode CurlURLLoader::SslContextCallback(CURL* /*easy*/,
                                           void* ssl_ctx,
                                           void* self) {
  auto* loader = static_cast<CurlURLLoader*>(self);
  auto* context = static_cast<SSL_CTX*>(ssl_ctx);
  X509_STORE* store = SSL_CTX_get_cert_store(context);
  // Adds to the roots that libcurl has already loaded into this store.
  net::TestRootCerts::GetInstance()->AddToStore(store);
  X509_VERIFY_PARAM* param = SSL_CTX_get0_param(context);
  net::IPAddress literal;
  // A certificate lists addresses and DNS names as different kinds of entries, so a literal has to
  // be checked as an address.
  if (literal.AssignFromIPLiteral(loader->host_)) {
    X509_VERIFY_PARAM_set1_ip_asc(param, loader->host_.c_str());
  } else {
    X509_VERIFY_PARAM_set1_host(param, loader->host_.c_str(), 0);
  }
  // OpenSSL's verify and client-certificate callbacks take no pointer of ours, so they reach the
  // loader through this slot.
  SSL_CTX_set_ex_data(context, ReservedSslIndex(), loader);
  SSL_CTX_set_verify(context, SSL_VERIFY_PEER, &CurlURLLoader::VerifyCallback);
  // This callback takes the place of OpenSSL's whole chain check, so VerifyCallback's exceptions
  // are not consulted by it; JudgedChainCallback looks up the user's exceptions itself.
  if (loader->judged_) {
    SSL_CTX_set_cert_verify_callback(
        context, &CurlURLLoader::JudgedChainCallback, loader);
  }
  SSL_CTX_set_client_cert_cb(context,
                             &CurlURLLoader::ClientCertificateCallback);
  net::DisableCipherSuites(context,
                           loader->settings_.ssl_config.disabled_cipher_suites);
  return CURLE_OK;
}

// static
int CurlURLLoader::VerifyCallback(int preverify_ok, X509_STORE_CTX* store) {
  // OpenSSL calls this for certificates that pass as well as for problems; the rest of the
  // function deals with a problem.
  if (preverify_ok) {
    return 1;
  }
  auto* ssl = static_cast<SSL*>(
      X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
  auto* loader = ssl ? static_cast<CurlURLLoader*>(SSL_CTX_get_ex_data(
                           SSL_get_SSL_CTX(ssl), ReservedSslIndex()))
                     : nullptr;
  if (!loader) {
    return 0;
  }
  // The error may concern another certificate of the chain, but the exception and the report go by
  // the server's own one.
  X509* leaf = X509_STORE_CTX_get0_cert(store);
  const std::vector<uint8_t> leaf_der =
      leaf ? DerOf(leaf) : std::vector<uint8_t>();
  // A certificate let through once for this host goes on, and only it.
  if (!leaf_der.empty() &&
      loader->context_->IsCertificateAllowed(
          loader->host_, net::CertificateFingerprintHex(leaf_der))) {
    // Returning 1 alone would leave the error on record, and libcurl looks at the verification
    // result after the handshake. Both are needed for the connection to go on.
    X509_STORE_CTX_set_error(store, X509_V_OK);
    return 1;
  }
  // The first error is the one reported; later ones in the same attempt do not overwrite it.
  if (loader->cert_error_ == net::OK) {
    net::CertStatus status = 0;
    loader->cert_error_ = net::NetErrorFromOpenSSLVerifyError(
        X509_STORE_CTX_get_error(store), &status);
    loader->cert_error_info_.cert_status = status;
    loader->cert_error_info_.cert =
        ChainOf(leaf, X509_STORE_CTX_get0_untrusted(store));
    loader->cert_error_info_.unverified_cert = loader->cert_error_info_.cert;
  }
  // Ends the handshake before any request byte. OnTransferDone then finds cert_error_ and asks the
  // observer.
  return 0;
}

// static
int CurlURLLoader::JudgedChainCallback(X509_STORE_CTX* store, void* self) {
  auto* loader = static_cast<CurlURLLoader*>(self);
  // The verifier answers asynchronously, but OpenSSL wants a result now. So the first handshake is
  // failed on purpose, the verdict is fetched between attempts, and a second handshake applies it.
  net::ChainVerdict verdict = net::VerifyPresentedChain(store);
  // A certificate the user let through for this host goes on, as without
  // a verifier.
  if (!verdict.fingerprint.empty() && loader->context_->IsCertificateAllowed(
                                          loader->host_, verdict.fingerprint)) {
    X509_STORE_CTX_set_error(store, X509_V_OK);
    return 1;
  }
  // The verdict holds for one fingerprint. A server that shows a different certificate on the
  // second handshake is judged anew.
  if (!loader->verdict_ || loader->verdict_->first != verdict.fingerprint) {
    // Not judged yet: this handshake ends before any request byte, and
    // the next one acts on the verdict.
    X509_STORE_CTX_set_error(store, X509_V_ERR_APPLICATION_VERIFICATION);
    // Tells OnTransferDone that this failure is a question for the verifier and not yet an error.
    loader->unjudged_ = std::move(verdict);
    return 0;
  }
  const int error = net::NetErrorFromVerifierAnswer(loader->verdict_->second);
  if (error == net::OK) {
    X509_STORE_CTX_set_error(store, X509_V_OK);
    return 1;
  }
  X509_STORE_CTX_set_error(store, X509_V_ERR_APPLICATION_VERIFICATION);
  loader->cert_error_ = error;
  // The verifier may refuse a chain in which the local check found nothing wrong; the status then
  // says invalid, so that it is not empty beside an error.
  loader->cert_error_info_.cert_status =
      verdict.status ? verdict.status : net::CERT_STATUS_INVALID;
  loader->cert_error_info_.cert = verdict.presented;
  loader->cert_error_info_.unverified_cert = verdict.presented;
  return 0;
}

// static
int CurlURLLoader::ClientCertificateCallback(SSL* ssl,
                                             X509** x509,
                                             EVP_PKEY** key) {
  // Called when the server asks for a client certificate. Returning 1 hands over a certificate and
  // key; 0 goes on without one.
  auto* loader = static_cast<CurlURLLoader*>(
      SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), ReservedSslIndex()));
  if (!loader) {
    return 0;
  }
  // Looked up by host and port, so an answer given to one load also serves others to the same
  // server.
  std::optional<TransferContext::ClientCertificate> answer =
      loader->context_->GetClientCertificate(
          loader->host_ + ":" + base::NumberToString(loader->port_));
  // Answered before without a certificate: the handshake goes on with none.
  if (answer && !answer->certificate) {
    return 0;
  }
  if (answer && answer->certificate) {
    // d2i_X509 moves the pointer it is given, so it works on a local copy. The same goes for the
    // key below.
    const unsigned char* der = answer->certificate->cert_buffer().data();
    X509* certificate =
        d2i_X509(nullptr, &der,
                 static_cast<long>(answer->certificate->cert_buffer().size()));
    const unsigned char* key_der = answer->private_key.data();
    EVP_PKEY* private_key = d2i_AutoPrivateKey(
        nullptr, &key_der, static_cast<long>(answer->private_key.size()));
    if (certificate && private_key) {
      *x509 = certificate;
      *key = private_key;
      // OpenSSL takes over both objects on success, so they are not freed here.
      return 1;
    }
    // One of the two may have decoded, so both are released; freeing null does nothing.
    X509_free(certificate);
    EVP_PKEY_free(private_key);
  }
  // The handshake goes on without a certificate, but this flag makes PrereqCallback stop the
  // transfer before the request is sent. Then the observer can be asked and a new attempt made.
  loader->client_certificate_requested_ = true;
  // Emptied first, since an earlier handshake of this loader may have left its list. The names are
  // kept in DER form and help the observer pick a fitting certificate.
  loader->client_cert_authorities_.clear();
  const STACK_OF(X509_NAME)* authorities = SSL_get_client_CA_list(ssl);
  for (int i = 0; authorities && i < sk_X509_NAME_num(authorities); ++i) {
    const unsigned char* name = nullptr;
    size_t length = 0;
    if (X509_NAME_get0_der(sk_X509_NAME_value(authorities, i), &name,
                           &length) == 1) {
      loader->client_cert_authorities_.emplace_back(
          reinterpret_cast<const char*>(name), length);
    }
  }
  return 0;
}

// static
int CurlURLLoader::PrereqCallback(void* self,
                                  char* /*conn_primary_ip*/,
                                  char* /*conn_local_ip*/,
                                  int /*conn_primary_port*/,
                                  int /*conn_local_port*/) {
  auto* loader = static_cast<CurlURLLoader*>(self);
  // A server that asked for a certificate gets no request without one.
  if (loader->client_certificate_requested_) {
    // libcurl reports just that a callback aborted; abort_ keeps the reason for OnTransferDone.
    loader->abort_ = Abort::kClientCertificate;
    return CURL_PREREQFUNC_ABORT;
  }
  return CURL_PREREQFUNC_OK;
}

// static
size_t CurlURLLoader::HeaderCallback(char* data,
                                     size_t size,
                                     size_t n,
                                     void* self) {
  // Any return value other than the size received makes libcurl fail the transfer, which is how
  // OnHeaderLine's 0 works.
  return static_cast<CurlURLLoader*>(self)->OnHeaderLine(
      std::string_view(data, size * n));
}

size_t CurlURLLoader::OnHeaderLine(std::string_view line) {
  // Counts for the whole transfer: interim responses, challenges taken by libcurl and trailers add
  // to the same sum, which is not reset with raw_head_.
  header_bytes_ += line.size();
  if (header_bytes_ > kMaxHeaderBytes) {
    abort_ = Abort::kHeadersTooBig;
    return 0;
  }
  if (line.starts_with("HTTP/")) {
    // A new response: after an interim one, or libcurl's own retry.
    raw_head_.clear();
    head_ended_ = false;
  }
  // raw_head_ is left untouched after its end, because ProcessHead still has to read it.
  if (head_ended_) {
    // Trailers.
    return line.size();
  }
  raw_head_.append(line);
  // An empty line ends the head; until then the lines are just collected.
  if (line != "\r\n" && line != "\n") {
    return line.size();
  }
  mojom::URLResponseHead head;
  // Parsed here to learn the status and to fail early. ProcessHead parses the same text again for
  // the head it keeps.
  if (!ReadResponseHead(raw_head_, &head)) {
    abort_ = Abort::kMalformedHead;
    return 0;
  }
  const int code = head.headers->response_code();
  // An interim response such as 103 is dropped, and the final head is still to come.
  if (code >= 100 && code < 200) {
    raw_head_.clear();
    return line.size();
  }
  // With credentials for a scheme that answers a challenge (all but
  // Basic), libcurl itself takes the first one and asks again.
  const bool is_proxy = code == 407;
  const unsigned long scheme =  // NOLINT(runtime/int)
      is_proxy ? proxy_auth_scheme_ : auth_scheme_;
  const bool has_credentials = is_proxy ? proxy_credentials_.has_value()
                                        : server_credentials_.has_value();
  // With Digest, for instance, libcurl sends the request, takes the 401 with the server's nonce
  // and repeats it with the answer. That first 401 is part of the exchange; a second one means the
  // credentials were refused and is processed as a head.
  if ((code == 401 || code == 407) && has_credentials &&
      (scheme & ~static_cast<unsigned long>(CURLAUTH_BASIC)) &&
      !libcurl_challenge_seen_) {
    libcurl_challenge_seen_ = true;
    raw_head_.clear();
    return line.size();
  }
  head_ended_ = true;
  // Body bytes that arrive before the head is decided are refused with a pause, so nothing reaches
  // the requester ahead of the head.
  gate_closed_ = true;
  // Decided outside libcurl's callback, where the transfer may change.
  base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE,
      base::BindOnce(&CurlURLLoader::ProcessHead, weak_factory_.GetWeakPtr(),
                     attempt_, ++head_count_));
  return line.size();
}

void CurlURLLoader::ProcessHead(uint64_t attempt, uint64_t head_number) {
  // Ignores a task from an earlier attempt, one whose head was followed by another, and a head
  // that has been taken already.
  if (attempt != attempt_ || head_number != head_count_ || !head_ended_ ||
      head_) {
    return;
  }
  head_ = std::make_unique<mojom::URLResponseHead>();
  // The result needs no check, as OnHeaderLine has parsed the same text before posting.
  ReadResponseHead(raw_head_, head_.get());
  char* ip = nullptr;
  long remote_port = 0;  // NOLINT(runtime/int)
  curl_easy_getinfo(easy_, CURLINFO_PRIMARY_IP, &ip);
  curl_easy_getinfo(easy_, CURLINFO_PRIMARY_PORT, &remote_port);
  // Behind a proxy this is the proxy's address, since that is where the connection goes.
  if (ip) {
    head_->remote_endpoint.address.AssignFromIPLiteral(ip);
    head_->remote_endpoint.port = static_cast<uint16_t>(remote_port);
  }
  // The raw text can hold cookies and other headers that an untrusted requester is not meant to
  // see.
  if (is_trusted_) {
    head_->raw_response_headers = raw_head_;
  }
  if (request_.url.SchemeIs("https")) {
    curl_tlssessioninfo* session = nullptr;
    if (curl_easy_getinfo(easy_, CURLINFO_TLS_SSL_PTR, &session) == CURLE_OK &&
        session && session->backend == CURLSSLBACKEND_OPENSSL &&
        session->internals) {
      // Borrowed from libcurl, which keeps owning it, so it is read and not freed.
      SSL* ssl = static_cast<SSL*>(session->internals);
      net::SSLInfo info;
      info.cert =
          ChainOf(SSL_get0_peer_certificate(ssl), SSL_get_peer_cert_chain(ssl));
      info.unverified_cert = info.cert;
      info.connection_status = SSL_version(ssl);
      head_->ssl_info = std::move(info);
    }
  }
  if (!header_client_) {
    HandleHead();
    return;
  }
  // The gate is still closed, so the body waits while the header client thinks.
  waiting_ = Waiting::kHeadersReceived;
  header_client_->OnHeadersReceived(
      raw_head_, head_->remote_endpoint,
      base::BindOnce(
          [](base::WeakPtr<CurlURLLoader> self, uint64_t attempt,
             int32_t result, const std::optional<std::string>& headers,
             const std::optional<GURL>& preserve) {
            if (self && self->attempt_ == attempt) {
              self->OnHeadersReceived(result, headers, preserve);
            }
          },
          weak_factory_.GetWeakPtr(), attempt_));
}

void CurlURLLoader::OnHeadersReceived(
    int32_t result,
    const std::optional<std::string>& headers,
    const std::optional<GURL>& /*preserve_fragment*/) {
  waiting_ = Waiting::kNone;
  if (result != net::OK) {
    Complete(result);
    return;
  }
  if (headers) {
    mojom::URLResponseHead replaced;
    // A replacement that does not parse is ignored and the server's head stays. One that does also
    // brings its own MIME type, charset and length, which would otherwise describe the old
    // headers.
    if (ReadResponseHead(*headers, &replaced)) {
      head_->headers = replaced.headers;
      head_->mime_type = replaced.mime_type;
      head_->charset = replaced.charset;
      head_->content_length = replaced.content_length;
    }
  }
  HandleHead();
}

bool CurlURLLoader::CookiesAllowed() const {
  // Governs both directions: AddCookieHeader and StoreResponseCookies ask it.
  if ((options_ & mojom::kURLLoadOptionBlockAllCookies) ||
      !context_->cookie_store() ||
      request_.credentials_mode == kCredentialsModeOmit) {
    return false;
  }
  if (request_.credentials_mode == kCredentialsModeSameOrigin) {
    // A request without an initiator counts as same-origin. Otherwise the current URL decides, so
    // a redirect to another origin can turn cookies off.
    return request_.request_initiator.empty() ||
           url::Origin::Create(request_.url).Serialize() ==
               request_.request_initiator;
  }
  return true;
}

net::CookieOptions CurlURLLoader::CookieOptionsForLoad() const {
  net::CookieOptions options;
  // HttpOnly hides a cookie from scripts, not from the network, so those cookies are included
  // here.
  options.include_httponly = true;
  // Worked out from the current URL and method, so the result can change from one redirect to the
  // next.
  options.same_site_context = net::cookie_util::ComputeSameSiteContext(
      request_.url, request_.site_for_cookies, request_.request_initiator,
      request_.method, is_top_level_navigation_);
  return options;
}

void CurlURLLoader::AddCookieHeader() {
  if (!CookiesAllowed()) {
    return;
  }
  // An empty site is passed as no partition and not as a partition with an empty name.
  // StoreResponseCookies does the same, so cookies are read from where they were stored.
  const std::string partition =
      net::cookie_util::SiteOf(request_.site_for_cookies);
  const std::string line = context_->cookie_store()->GetCookieLine(
      request_.url, CookieOptionsForLoad(),
      partition.empty() ? std::optional<std::string>()
                        : std::optional<std::string>(partition));
  // The page's own Cookie header never goes; the store's does.
  headers_.RemoveHeader("Cookie");
  if (!line.empty()) {
    headers_.SetHeader("Cookie", line);
  }
}

void CurlURLLoader::StoreResponseCookies() {
  if (!CookiesAllowed() || !head_ || !head_->headers) {
    return;
  }
  const net::CookieOptions options = CookieOptionsForLoad();
  const std::string partition =
      net::cookie_util::SiteOf(request_.site_for_cookies);
  size_t iter = 0;
  std::string name;
  std::string line;
  // Servers send one cookie per Set-Cookie line, so the lines are handed over one by one and not
  // joined.
  while (head_->headers->EnumerateHeaderLines(&iter, &name, &line)) {
    if (!base::EqualsCaseInsensitiveASCII(name, "set-cookie")) {
      continue;
    }
    context_->cookie_store()->SetCookieFromLine(
        request_.url, line, options,
        partition.empty() ? std::optional<std::string>()
                          : std::optional<std::string>(partition));
  }
}

void CurlURLLoader::HandleHead() {
  // Comes before the decisions below, so cookies on a 304, a redirect or a 401 are stored too, and
  // the next attempt can already send them.
  StoreResponseCookies();
  // The server confirmed the stored copy: the transfer has done its work, and the body comes from
  // the cache.
  if (cache_->OnNotModified(request_, *head_->headers)) {
    StopTransfer();
    ServeCachedEntry();
    return;
  }
  const int code = head_->headers->response_code();
  std::string location;
  // A redirect status without a Location header is delivered as an ordinary response.
  if (net::IsRedirectResponseCode(code) &&
      head_->headers->GetNormalizedHeader("location", &location)) {
    redirect_ = net::ComputeRedirectInfo(
        request_.method, request_.url, request_.site_for_cookies,
        request_.referrer.spec(), request_.referrer_policy, code, location);
    ReportRedirect();
    return;
  }
  // When nobody can answer the challenge, its own page goes to the requester.
  if ((code == 401 || code == 407) && MaybeAskForCredentials()) {
    return;
  }
  StartResponse();
}

bool CurlURLLoader::MaybeAskForCredentials() {
  const bool is_proxy = head_->headers->response_code() == 407;
  // No proxy asked for this: a 407 from the server itself is shown as the response it is.
  if (is_proxy && proxy_.empty()) {
    return false;
  }
  const char* header = is_proxy ? "proxy-authenticate" : "www-authenticate";
  // The first challenge of a scheme both sides allow.
  std::string challenge;
  unsigned long mask = 0;  // NOLINT(runtime/int)
  size_t iter = 0;
  std::string name;
  std::string value;
  while (head_->headers->EnumerateHeaderLines(&iter, &name, &value)) {
    if (!base::EqualsCaseInsensitiveASCII(name, header)) {
      continue;
    }
    // A challenge without parameters, such as "Negotiate", has no space and is taken whole.
    const std::string scheme = value.substr(0, value.find(' '));
    const unsigned long scheme_mask = AuthMaskOf(scheme);  // NOLINT
    // An unknown scheme has mask 0 and cannot match. The server's order decides among the schemes
    // allowed.
    if (scheme_mask & settings_.allowed_auth_schemes) {
      challenge = value;
      mask = scheme_mask;
      break;
    }
  }
  if (!mask) {
    return false;
  }
  const GURL challenger_url = is_proxy ? GURL(proxy_) : request_.url;
  challenge_ = net::AuthChallengeInfo();
  challenge_.is_proxy = is_proxy;
  challenge_.challenger = challenger_url.scheme() + "://" +
                          challenger_url.host() + ":" +
                          base::NumberToString(PortOf(challenger_url));
  challenge_.scheme =
      base::ToLowerASCII(challenge.substr(0, challenge.find(' ')));
  challenge_.realm = RealmOf(challenge);
  challenge_.challenge = challenge;
  challenge_.path = is_proxy ? std::string() : request_.url.path();
  // Remembered even before an answer comes, since ConfigureTransfer and OnHeaderLine need it on
  // the next attempt.
  if (is_proxy) {
    proxy_auth_scheme_ = mask;
  } else {
    auth_scheme_ = mask;
  }
  // What this origin and realm answered before, unless it just failed.
  const std::optional<net::AuthCredentials>& tried =
      is_proxy ? proxy_credentials_ : server_credentials_;
  std::optional<net::AuthCredentials> cached = context_->LookUpCredentials(
      challenge_.challenger, challenge_.realm, is_proxy);
  // Credentials that this load has already sent were refused, or the challenge would not be here,
  // so the stored ones are used just for a first try. Otherwise the load would repeat them without
  // end.
  if (cached && !tried) {
    OnAuthCredentials(cached);
    return true;
  }
  if (!observer_) {
    return false;
  }
  mojo::PendingRemote<mojom::AuthChallengeResponder> responder;
  const uint64_t attempt = attempt_;
  auto done = base::BindOnce(
      [](base::WeakPtr<CurlURLLoader> self, uint64_t attempt,
         const std::optional<net::AuthCredentials>& credentials) {
        if (self && self->attempt_ == attempt) {
          self->OnAuthCredentials(credentials);
        }
      },
      weak_factory_.GetWeakPtr(), attempt);
  // If the observer drops the responder unanswered, its pipe closes and OnAuthCredentials runs
  // with nothing, so the load cannot hang here.
  AuthResponder::Bind(responder.InitWithNewPipeAndPassReceiver(),
                      std::move(done));
  // The negated flag tells the observer whether this is the first time it is asked, so that it can
  // show that earlier input failed.
  observer_->OnAuthRequired(std::nullopt, request_id_, request_.url,
                            !asked_for_credentials_, challenge_, head_->headers,
                            std::move(responder));
  asked_for_credentials_ = true;
  // True means an answer is on its way or has been acted on; HandleHead must not deliver the
  // response then.
  return true;
}

void CurlURLLoader::OnAuthCredentials(
    const std::optional<net::AuthCredentials>& answer) {
  if (!answer) {
    // The challenge is the response.
    StartResponse();
    return;
  }
  // Stored before the server has accepted them. Should they fail, the next challenge finds them
  // tried and goes to the observer, whose answer replaces them.
  context_->StoreCredentials(challenge_.challenger, challenge_.realm,
                             challenge_.is_proxy, *answer);
  if (challenge_.is_proxy) {
    proxy_credentials_ = answer;
  } else {
    server_credentials_ = answer;
  }
  // The old transfer stays paused until StartTransfer stops it; raising the number makes its late
  // replies void.
  ++attempt_;
  Begin();
}

void CurlURLLoader::ReportRedirect() {
  // Counted over the whole load, since no attempt resets it: kMaxRedirects of them are reported,
  // and the next one fails.
  if (++redirects_ > kMaxRedirects) {
    Complete(net::ERR_TOO_MANY_REDIRECTS);
    return;
  }
  // The old response's body is not wanted.
  StopTransfer();
  // redirect_ stays set and marks the loader as waiting; nothing goes on until FollowRedirect is
  // called.
  client_->OnReceiveRedirect(*redirect_, std::move(head_));
}

void CurlURLLoader::FollowRedirect(
    const std::vector<std::string>& removed_headers,
    const net::HttpRequestHeaders& modified_headers,
    const net::HttpRequestHeaders& modified_cors_exempt_headers,
    const std::optional<GURL>& new_url) {
  if (!redirect_) {
    // Not waiting for one: the requester's mistake, ignored.
    return;
  }
  // Taken out first, so a second FollowRedirect for the same redirect finds nothing and is
  // ignored.
  net::RedirectInfo info = std::move(*redirect_);
  redirect_.reset();
  // The requester may send the load to another URL than the server named.
  if (new_url && new_url->is_valid()) {
    info.new_url = *new_url;
  }
  if (!IsServedScheme(info.new_url)) {
    Complete(net::ERR_UNSAFE_REDIRECT);
    return;
  }
  bool clear_body = false;
  // Has to run while request_ still holds the old URL and method, because it compares them with
  // the new ones to decide which headers and whether the body must go.
  net::RedirectUtil::UpdateHttpRequest(request_.url, request_.method, info,
                                       removed_headers, modified_headers,
                                       &request_.headers, &clear_body);
  for (const auto& header : modified_cors_exempt_headers.GetHeaderVector()) {
    request_.cors_exempt_headers.SetHeader(header.key, header.value);
  }
  // After the changes, so a header that is both modified and removed ends up removed.
  for (const std::string& name : removed_headers) {
    request_.cors_exempt_headers.RemoveHeader(name);
  }
  request_.url = info.new_url;
  request_.method = info.new_method;
  // A top-level navigation makes the new page the first party; a subresource stays with the site
  // that the redirect info names.
  request_.site_for_cookies =
      is_top_level_navigation_ ? info.new_url : info.new_site_for_cookies;
  request_.referrer = GURL(info.new_referrer);
  request_.referrer_policy = info.new_referrer_policy;
  // A POST that turns into a GET, for example, no longer has a body to send.
  if (clear_body) {
    upload_ = std::make_unique<UploadBody>(
        std::vector<UploadElement>(),
        base::BindRepeating(&CurlURLLoader::OnUploadReadable,
                            weak_factory_.GetWeakPtr()));
  }
  // They belonged to the server before the redirect and must not go to the new one. Proxy
  // credentials stay, since the proxy can be the same.
  server_credentials_.reset();
  asked_for_credentials_ = false;
  ++attempt_;
  Begin();
}

void CurlURLLoader::PauseReadingBodyFromNet() {
  // Takes effect with the next piece of body, which OnBodyData refuses. What has already been
  // accepted still goes to the pipe.
  net_paused_ = true;
}

void CurlURLLoader::ResumeReadingBodyFromNet() {
  if (!net_paused_) {
    return;
  }
  net_paused_ = false;
  UpdatePause();
}

void CurlURLLoader::SetPriority(int32_t priority, int32_t /*intra_priority*/) {
  // An out-of-range value is ignored, as it would give a stream weight outside 1 to 256.
  if (priority < kRequestPriorityIdle || priority > kRequestPriorityHighest) {
    return;
  }
  request_.priority = priority;
  // A running stream tells its connection of the new weight when it next
  // sends; later attempts start with it.
  if (running_ && easy_) {
    curl_easy_setopt(easy_, CURLOPT_STREAM_WEIGHT, StreamWeightFor(priority));
  }
}

void CurlURLLoader::StartResponse() {
  // Both are told before the gate opens, so they are ready when the first body bytes come.
  cache_->OnResponseStarting(request_, headers_, *head_->headers);
  dictionary_->OnResponseStarting(request_, *head_->headers);
  if (dictionary_->unexpected_encoding()) {
    Complete(net::ERR_CONTENT_DECODING_FAILED);
    return;
  }
  std::string value;
  // A missing Content-Type starts sniffing: the head is held until kSniffBytes have arrived or the
  // body ends.
  const bool typed =
      head_->headers->GetNormalizedHeader("content-type", &value);
  if (!typed) {
    // The first bytes decide; they wait with the head.
    sniffing_ = true;
  } else if (!SendResponseHead({})) {
    Complete(net::ERR_INSUFFICIENT_RESOURCES);
    return;
  }
  // The head is out or waits in sniffing mode, so body bytes may now be taken. This must precede
  // UpdatePause, which lifts the pause just while the gate is open.
  gate_closed_ = false;
  UpdatePause();
  // A short response can be complete before its head was decided. OnTransferDone then found the
  // gate closed, and this call finishes the load.
  MaybeFinish();
}

// Sends the head with the reading end of a new data pipe. On false abort_ tells why: kNoPipe when
// the pipe could not be made, kBodyClosed when the reader has already gone.
bool CurlURLLoader::SendResponseHead(std::string_view first_bytes) {
  sniffing_ = false;
  if (head_->mime_type.empty()) {
    head_->mime_type = net::SniffMimeType(first_bytes);
    head_->did_mime_sniff = true;
  }
  mojo::ScopedDataPipeConsumerHandle consumer;
  if (mojo::CreateDataPipe(nullptr, producer_, consumer) !=
      mojo::MOJO_RESULT_OK) {
    abort_ = Abort::kNoPipe;
    return false;
  }
  // Watches for a closed reader as well as for room, so a body that nobody reads is noticed.
  writable_watcher_.Watch(
      producer_.pipe(),
      mojo::MOJO_HANDLE_SIGNAL_WRITABLE | mojo::MOJO_HANDLE_SIGNAL_PEER_CLOSED,
      base::BindRepeating(&CurlURLLoader::OnPipeWritable,
                          weak_factory_.GetWeakPtr()));
  // Moves head_ away, so the head must not be used after this line.
  client_->OnReceiveResponse(std::move(head_), std::move(consumer));
  if (!first_bytes.empty()) {
    // Goes through pending_ because the new pipe may not have room for all of it at once.
    pending_.assign(first_bytes);
    return FlushPending();
  }
  return true;
}

// static
size_t CurlURLLoader::WriteCallback(char* data,
                                    size_t size,
                                    size_t n,
                                    void* self) {
  auto* loader = static_cast<CurlURLLoader*>(self);
  if (!loader->gate_closed_ && loader->dictionary_->decoding()) {
    // Decoded once whole, after the dictionary's hash is checked.
    if (!loader->dictionary_->OnEncodedBody(data, size * n)) {
      loader->abort_ = Abort::kDecoding;
      return 0;
    }
    return size * n;
  }
  const size_t taken = loader->OnBodyData(data, size * n);
  // A pause or an error returns another number. libcurl offers paused bytes again later, so
  // recording them now would put them into the cache twice.
  if (taken == size * n) {
    loader->cache_->OnBody(data, taken);
    loader->dictionary_->OnBody(data, taken);
  }
  return taken;
}

size_t CurlURLLoader::OnBodyData(const char* data, size_t size) {
  // Nothing of this piece is taken: libcurl keeps it and delivers it again after UpdatePause lifts
  // the pause.
  if (gate_closed_ || net_paused_) {
    body_paused_ = true;
    return CURL_WRITEFUNC_PAUSE;
  }
  if (sniffing_) {
    sniff_buffer_.append(data, size);
    // Two pieces of 600 bytes are both accepted: the first waits, and the second brings the buffer
    // to 1200, which goes out whole with the head.
    if (sniff_buffer_.size() >= kSniffBytes) {
      std::string first = std::move(sniff_buffer_);
      sniff_buffer_.clear();
      if (!SendResponseHead(first)) {
        return 0;
      }
    }
    return size;
  }
  // While a rest waits for room, no more is accepted. That keeps the bytes in order and the memory
  // held here to about one piece.
  if (!pending_.empty()) {
    body_paused_ = true;
    return CURL_WRITEFUNC_PAUSE;
  }
  return TakeBody(data, size);
}

size_t CurlURLLoader::TakeBody(const char* data, size_t size) {
  // WriteData takes the wanted length and gives back how much it wrote.
  size_t written = size;
  const mojo::MojoResult result = producer_.WriteData(data, &written);
  if (result == mojo::MOJO_RESULT_FAILED_PRECONDITION) {
    abort_ = Abort::kBodyClosed;
    return 0;
  }
  // Any other failure, such as a full pipe, counts as nothing written, and the whole piece waits
  // in pending_.
  if (result != mojo::MOJO_RESULT_OK) {
    written = 0;
  }
  decoded_body_length_ += static_cast<int64_t>(written);
  // If 10000 of 16384 bytes fit, the other 6384 wait and 16384 is returned. libcurl counts the
  // piece as done, and the next one meets a non-empty pending_ and is paused.
  if (written < size) {
    pending_.assign(data + written, size - written);
    writable_watcher_.ArmOrNotify();
  }
  return size;
}

bool CurlURLLoader::FlushPending() {
  // Written from an offset: a large body (one from the cache) is not moved
  // up after each write.
  while (pending_sent_ < pending_.size()) {
    size_t written = pending_.size() - pending_sent_;
    const mojo::MojoResult result =
        producer_.WriteData(pending_.data() + pending_sent_, &written);
    if (result == mojo::MOJO_RESULT_FAILED_PRECONDITION) {
      abort_ = Abort::kBodyClosed;
      return false;
    }
    if (result != mojo::MOJO_RESULT_OK) {
      writable_watcher_.ArmOrNotify();
      // True means "not failed", not "all written": callers look at pending_ to see whether a rest
      // still waits for OnPipeWritable.
      return true;
    }
    decoded_body_length_ += static_cast<int64_t>(written);
    pending_sent_ += written;
  }
  // The offset has to go back to 0 together with the text, since TakeBody fills pending_ without
  // setting it.
  pending_.clear();
  pending_sent_ = 0;
  return true;
}

void CurlURLLoader::OnPipeWritable(mojo::MojoResult /*result*/,
                                   mojo::MojoHandleSignals /*signals*/) {
  if (cached_body_) {
    const int error = PumpCachedBody();
    if (error != net::OK) {
      Complete(error);
      return;
    }
    MaybeFinish();
    return;
  }
  if (!FlushPending()) {
    // The requester let the body go: the load ends here.
    Complete(net::ERR_ABORTED);
    return;
  }
  if (pending_.empty()) {
    UpdatePause();
    MaybeFinish();
  }
}

void CurlURLLoader::UpdatePause() {
  if (!running_) {
    return;
  }
  // There are three reasons to hold the body: an undecided head, the requester's pause and unsent
  // bytes. Reading goes on when none is left, so each place that clears one of them can simply
  // call this.
  if (body_paused_ && !gate_closed_ && !net_paused_ && pending_.empty()) {
    // Cleared before curl_easy_pause, whose callbacks may run inside that call and set it again.
    body_paused_ = false;
  }
  // curl_easy_pause sets both directions at once, so the mask is built from both flags; otherwise
  // resuming the download would also wake a waiting upload.
  int mask = CURLPAUSE_CONT;
  if (body_paused_) {
    mask |= CURLPAUSE_RECV;
  }
  if (upload_paused_) {
    mask |= CURLPAUSE_SEND;
  }
  // May call back at once with what libcurl kept.
  curl_easy_pause(easy_, mask);
}

// static
size_t CurlURLLoader::ReadCallback(char* data,
                                   size_t size,
                                   size_t n,
                                   void* self) {
  return static_cast<CurlURLLoader*>(self)->OnUploadRead(data, size * n);
}

size_t CurlURLLoader::OnUploadRead(char* buffer, size_t capacity) {
  const size_t read = upload_->Read(buffer, capacity);
  if (read == UploadBody::kPause) {
    // Remembered so that OnUploadReadable knows libcurl has to be woken.
    upload_paused_ = true;
    return CURL_READFUNC_PAUSE;
  }
  if (read == UploadBody::kAbort) {
    // The reason itself stays in upload_, and OnTransferDone reports it from there.
    abort_ = Abort::kUpload;
    return CURL_READFUNC_ABORT;
  }
  return read;
}

void CurlURLLoader::OnUploadReadable() {
  // The body may announce data while libcurl is not waiting for it; then there is nothing to
  // resume.
  if (!upload_paused_) {
    return;
  }
  upload_paused_ = false;
  UpdatePause();
}

// static
int CurlURLLoader::ProgressCallback(void* self,
                                    curl_off_t /*dltotal*/,
                                    curl_off_t /*dlnow*/,
                                    curl_off_t ultotal,
                                    curl_off_t ulnow) {
  static_cast<CurlURLLoader*>(self)->OnUploadProgressTick(ulnow, ultotal);
  // Any other value would abort the transfer.
  return 0;
}

void CurlURLLoader::OnUploadProgressTick(curl_off_t ulnow,
                                         curl_off_t /*ultotal*/) {
  // One report is under way at a time. Ticks in between are skipped, and the first one after the
  // reply brings the newest count, so a slow requester is not flooded.
  if (!request_.enable_upload_progress || progress_in_flight_ ||
      ulnow == progress_reported_ || ulnow == 0) {
    return;
  }
  progress_in_flight_ = true;
  progress_reported_ = ulnow;
  const std::optional<uint64_t> size = upload_->size();
  // A body of unknown length is reported with a total of 0.
  client_->OnUploadProgress(ulnow,
                            size ? static_cast<int64_t>(*size) : int64_t{0},
                            base::BindOnce(
                                [](base::WeakPtr<CurlURLLoader> self) {
                                  if (self) {
                                    self->progress_in_flight_ = false;
                                  }
                                },
                                weak_factory_.GetWeakPtr()));
}

void CurlURLLoader::OnTransferDone(CURLcode result) {
  // Comes first, so that StopTransfer does not remove the handle a second time and UpdatePause
  // leaves it alone.
  running_ = false;
  if (result == CURLE_OK) {
    // With a dictionary the body has just been collected so far. It is decoded and checked now,
    // before the load may count as finished.
    if (dictionary_->decoding() && !DeliverDecodedBody()) {
      Complete(abort_ == Abort::kBodyClosed ? net::ERR_ABORTED
                                            : net::ERR_CONTENT_DECODING_FAILED);
      return;
    }
    // Marks that libcurl is done, although the requester may still have body bytes or the head
    // coming. MaybeFinish waits for those.
    transfer_result_ = result;
    MaybeFinish();
    return;
  }
  // From here on libcurl's code is often just "failed", so the causes noted by the callbacks are
  // looked at first, and the code itself last.
  if (unjudged_) {
    AskForVerdict();
    return;
  }
  // A verdict that is no certificate error ends the load with it.
  if (cert_error_ != net::OK && !net::IsCertificateError(cert_error_)) {
    Complete(cert_error_);
    return;
  }
  if (cert_error_ != net::OK) {
    if (!observer_) {
      Complete(cert_error_);
      return;
    }
    // Lets the observer's disconnect handler end the load with this error if the question can no
    // longer be answered.
    waiting_ = Waiting::kCertificate;
    const uint64_t attempt = attempt_;
    observer_->OnSSLCertificateError(
        request_.url, cert_error_, cert_error_info_, /*fatal=*/false,
        base::BindOnce(
            [](base::WeakPtr<CurlURLLoader> self, uint64_t attempt,
               int net_error) {
              if (self && self->attempt_ == attempt) {
                self->OnCertificateErrorAnswer(net_error);
              }
            },
            weak_factory_.GetWeakPtr(), attempt));
    return;
  }
  // These are failures the loader brought about itself by refusing a callback.
  switch (abort_) {
    case Abort::kHeadersTooBig:
      Complete(net::ERR_RESPONSE_HEADERS_TOO_BIG);
      return;
    case Abort::kMalformedHead:
      Complete(net::ERR_INVALID_HTTP_RESPONSE);
      return;
    case Abort::kBodyClosed:
      Complete(net::ERR_ABORTED);
      return;
    case Abort::kNoPipe:
      Complete(net::ERR_INSUFFICIENT_RESOURCES);
      return;
    case Abort::kDecoding:
      Complete(net::ERR_CONTENT_DECODING_FAILED);
      return;
    case Abort::kUpload:
      Complete(upload_->error());
      return;
    case Abort::kClientCertificate:
      if (!AskForClientCertificate()) {
        Complete(net::ERR_SSL_CLIENT_AUTH_CERT_NEEDED);
      }
      return;
    case Abort::kNone:
      break;
  }
  // Reached when the server broke off the handshake for lack of a certificate, so that
  // PrereqCallback did not get to run.
  if (client_certificate_requested_) {
    if (!AskForClientCertificate()) {
      Complete(net::ERR_SSL_CLIENT_AUTH_CERT_NEEDED);
    }
    return;
  }
  // A proxy that cannot be reached gives way to the next of the list.
  if (!proxy_.empty() && !head_ended_ &&
      (result == CURLE_COULDNT_CONNECT ||
       result == CURLE_COULDNT_RESOLVE_PROXY) &&
      MaybeFallBackToNextProxy()) {
    return;
  }
  // None of the known causes applies, so libcurl's code is translated.
  Complete(TransferError(result));
}

bool CurlURLLoader::DeliverDecodedBody() {
  std::optional<std::string> body = dictionary_->DecodeBody();
  if (!body) {
    return false;
  }
  // Cache and dictionary store receive the decoded bytes here, since WriteCallback skipped them
  // while the body was encoded.
  cache_->OnBody(body->data(), body->size());
  dictionary_->OnBody(body->data(), body->size());
  if (sniffing_) {
    // The head goes with the first bytes once the load finishes.
    sniff_buffer_ = std::move(*body);
    return true;
  }
  pending_ = std::move(*body);
  pending_sent_ = 0;
  // Also false when the reader has gone; OnTransferDone tells that from a decoding failure by
  // abort_.
  return FlushPending();
}

int CurlURLLoader::TransferError(CURLcode result) const {
  // Needs the handle, so this has to run before Complete stops the transfer.
  long os_errno = 0;  // NOLINT(runtime/int)
  curl_easy_getinfo(easy_, CURLINFO_OS_ERRNO, &os_errno);
  const std::string_view message(error_buffer_);
  // What the body's framing says of a short or broken body.
  const bool chunked = base::ToLowerASCII(raw_head_).find(
                           "transfer-encoding: chunked") != std::string::npos;
  // A connection that closed early is reported more exactly when the head announced chunks, since
  // the missing end is then a missing last chunk.
  if (result == CURLE_PARTIAL_FILE && chunked) {
    return net::ERR_INCOMPLETE_CHUNKED_ENCODING;
  }
  // This code covers many receive failures, so the message has to show that the chunk framing was
  // at fault.
  if (result == CURLE_RECV_ERROR &&
      message.find("chunk") != std::string_view::npos) {
    return net::ERR_INVALID_CHUNKED_ENCODING;
  }
  // A reply that is no HTTP at all (libcurl calls it HTTP/0.9).
  if ((result == CURLE_UNSUPPORTED_PROTOCOL ||
       result == CURLE_WEIRD_SERVER_REPLY) &&
      !head_ended_) {
    return net::ERR_INVALID_HTTP_RESPONSE;
  }
  // libcurl refuses a single header line past its own limit (as out of
  // memory, and with no message) before our count of the head sees it.
  if (result == CURLE_OUT_OF_MEMORY && !head_ended_) {
    return net::ERR_RESPONSE_HEADERS_TOO_BIG;
  }
  return net::NetErrorFromCurlResult(result, static_cast<int>(os_errno));
}

void CurlURLLoader::OnCertificateErrorAnswer(int net_error) {
  waiting_ = Waiting::kNone;
  // The observer answers with OK to let the certificate through, or with the error the load shall
  // end with.
  if (net_error != net::OK) {
    Complete(net_error);
    return;
  }
  // Pinned: exactly this certificate goes on for this host from now on.
  if (cert_error_info_.cert) {
    context_->AllowCertificate(
        host_,
        net::CertificateFingerprintHex(cert_error_info_.cert->cert_buffer()));
  }
  ++attempt_;
  // The handshake is repeated in a new attempt. Its verification callback now finds the
  // fingerprint among those allowed and goes on.
  Begin();
}

void CurlURLLoader::AskForVerdict() {
  // Taken out before asking, so that the next failed handshake is not mistaken for an open
  // question.
  net::ChainVerdict verdict = std::move(*unjudged_);
  unjudged_.reset();
  TransferContext::Verification request;
  request.host = host_;
  // The local result goes along, so the verifier can see what would be decided without it.
  request.default_error = verdict.error;
  request.default_result = verdict.result;
  request.certificate = verdict.presented;
  waiting_ = Waiting::kVerdict;
  const uint64_t attempt = attempt_;
  // The fingerprint travels with the reply, so that the answer is stored for exactly the chain
  // that was judged.
  auto reply = base::BindOnce(
      [](base::WeakPtr<CurlURLLoader> self, uint64_t attempt,
         std::string fingerprint, int32_t answer) {
        if (self && self->attempt_ == attempt) {
          self->OnVerdict(fingerprint, answer);
        }
      },
      weak_factory_.GetWeakPtr(), attempt, verdict.fingerprint);
  // The verifier went meanwhile: the network service's verdict stands.
  if (!context_->RequestVerification(request,
                                     net::NetworkThread::Get()->task_runner(),
                                     std::move(reply))) {
    OnVerdict(verdict.fingerprint, verdict.error);
  }
}

void CurlURLLoader::OnVerdict(const std::string& fingerprint, int32_t answer) {
  waiting_ = Waiting::kNone;
  // Kept over later attempts, so an unchanged certificate need not be judged again after a
  // redirect or a credentials answer.
  verdict_.emplace(fingerprint, answer);
  ++attempt_;
  Begin();
}

bool CurlURLLoader::AskForClientCertificate() {
  // Without an observer nobody can choose a certificate, and the caller ends the load.
  if (!observer_) {
    return false;
  }
  net::SSLCertRequestInfo info;
  info.host_and_port = host_ + ":" + base::NumberToString(port_);
  info.cert_authorities = client_cert_authorities_;
  const uint64_t attempt = attempt_;
  mojo::PendingRemote<mojom::ClientCertificateResponder> responder;
  // No waiting_ state is needed: when the observer lets go of the responder, its pipe closes and
  // that counts as a cancel.
  CertificateResponder::Bind(
      responder.InitWithNewPipeAndPassReceiver(),
      base::BindOnce(
          [](base::WeakPtr<CurlURLLoader> self, uint64_t attempt,
             std::optional<TransferContext::ClientCertificate> answer) {
            if (self && self->attempt_ == attempt) {
              self->OnClientCertificateAnswer(std::move(answer));
            }
          },
          weak_factory_.GetWeakPtr(), attempt));
  observer_->OnCertificateRequested(std::nullopt, info, std::move(responder));
  return true;
}

void CurlURLLoader::OnClientCertificateAnswer(
    std::optional<TransferContext::ClientCertificate> answer) {
  base::PlatformJournal::Record("network.client-certificate(" + host_ + ":" +
                                base::NumberToString(port_) + " -> " +
                                (!answer ? "cancelled"
                                 : answer->certificate
                                     ? "retry with certificate"
                                     : "retry without certificate") +
                                ")");
  // Cancelled: nothing is stored, so a later load to this server asks again.
  if (!answer) {
    Complete(net::ERR_SSL_CLIENT_AUTH_CERT_NEEDED);
    return;
  }
  // The choice to go on without a certificate is stored too. ClientCertificateCallback then
  // answers the server with none and does not ask a second time.
  context_->SetClientCertificate(host_ + ":" + base::NumberToString(port_),
                                 std::move(answer));
  ++attempt_;
  Begin();
}

void CurlURLLoader::MaybeFinish() {
  if (!transfer_result_ || gate_closed_) {
    return;
  }
  if (sniffing_) {
    std::string first = std::move(sniff_buffer_);
    sniff_buffer_.clear();
    if (!SendResponseHead(first)) {
      Complete(abort_ == Abort::kNoPipe ? net::ERR_INSUFFICIENT_RESOURCES
                                        : net::ERR_ABORTED);
      return;
    }
  }
  if (!pending_.empty() || cached_body_) {
    return;
  }
  Complete(net::OK);
}

// The single way to a reported end, for success and failure alike. It deletes the loader, so a
// caller has to return without touching a member.
void CurlURLLoader::Complete(int net_error) {
  mojom::URLLoaderCompletionStatus status(net_error);
  // A load that failed before its transfer, or whose transfer was stopped for a redirect or a
  // cached copy, has no handle and leaves these sizes unset.
  if (easy_) {
    curl_off_t body = 0;
    long header = 0;  // NOLINT(runtime/int)
    curl_easy_getinfo(easy_, CURLINFO_SIZE_DOWNLOAD_T, &body);
    curl_easy_getinfo(easy_, CURLINFO_HEADER_SIZE, &header);
    status.encoded_body_length = body;
    status.encoded_data_length = body + header;
    if (net_error == net::OK) {
      // From the request sent to the answer's first byte, then the rest.
      curl_off_t sent = 0;
      curl_off_t first_byte = 0;
      curl_off_t total = 0;
      curl_easy_getinfo(easy_, CURLINFO_PRETRANSFER_TIME_T, &sent);
      curl_easy_getinfo(easy_, CURLINFO_STARTTRANSFER_TIME_T, &first_byte);
      curl_easy_getinfo(easy_, CURLINFO_TOTAL_TIME_T, &total);
      // If the request went out at 40 ms, the first byte came at 90 and the end at 190, the
      // estimator gets 50 ms of waiting and 100 ms of transfer. Failed loads are left out, as
      // their times say little about the network.
      net::NetworkQualityEstimator::Get()->OnTransferTimed(
          base::Microseconds(first_byte - sent), body + header,
          base::Microseconds(total - first_byte));
    }
  }
  // Counts the bytes written to the data pipe, after decoding, unlike the encoded sizes above.
  status.decoded_body_length = decoded_body_length_;
  status.completion_time = base::TimeTicks::Now();
  base::PlatformJournal::Record("network.transfer(" + request_.method + " " +
                                request_.url.spec() + " -> " +
                                base::NumberToString(net_error) + ")");
  // Cache and dictionary learn whether the body they were given is complete.
  cache_->OnComplete(net_error == net::OK);
  dictionary_->OnComplete(net_error == net::OK);
  if (net_log_) {
    base::Value::Dict params;
    params.Set("net_error", net_error);
    net_log_->AddEvent(NetLogExporter::kRequestAlive, loader_id_,
                       NetLogExporter::kPhaseEnd, std::move(params));
  }
  // After the sizes and times have been read, since it frees the handle they come from.
  StopTransfer();
  // Closing the writing end is what tells the reader that the body is over.
  producer_.reset();
  if (client_.is_connected()) {
    client_->OnComplete(status);
  }
  delete this;
}

}  // namespace network
