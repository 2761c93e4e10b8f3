/*
 * Carries a WebSocket's raw bytes over a connection that libcurl opens, including any proxy tunnel
 * and TLS. The owner's object posts its calls to a shared connection object on the network thread,
 * which sets up a connect-only handle, lets a worker block in the connect, and afterwards moves
 * bytes as the socket becomes ready. Results return to the owner's sequence through a weak
 * pointer. When the context has a verifier, an unknown certificate stops the handshake, the
 * verifier is asked, and the connect starts over with its answer. Bytes the owner has not consumed
 * are counted, and reading pauses when they reach a limit.
 */
#include "platform/network/websocket/websocket_transport.h"

#include <curl/curl.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <poll.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/base/strings/string_util.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/base/task/thread_pool.h"
#include "platform/base/threading/thread_checker.h"
#include "platform/network/net/base/curl_net_errors.h"
#include "platform/network/net/base/net_errors.h"
#include "platform/network/net/base/network_thread.h"
#include "platform/network/net/cert/openssl_verify.h"
#include "platform/network/net/cert/test_root_certs.h"
#include "platform/network/net/dns/host_resolver.h"
#include "platform/network/public/mojom/host_resolver.h"
#include "platform/network/public/mojom/ssl_config.h"

namespace network {
namespace {

// Reading stops while the owner holds this much unconsumed.
constexpr size_t kMaxUnconsumed = 1024 * 1024;
// Sent bytes are reported in batches of this many.
constexpr size_t kReportBatch = 256 * 1024;
// The most one read task carries.
constexpr size_t kMaxReadChunk = 256 * 1024;

class CurlTransport;

std::string ProxySchemePrefix(net::ProxyServer::Scheme scheme) {
  switch (scheme) {
    case net::ProxyServer::SCHEME_HTTPS:
      return "https://";
    case net::ProxyServer::SCHEME_SOCKS4:
      return "socks4://";
    case net::ProxyServer::SCHEME_SOCKS5:
      // With this prefix libcurl leaves looking up the server's name to the proxy.
      return "socks5h://";
    default:
      return "http://";
  }
}

int NetErrorOf(CURL* curl, CURLcode code) {
  long os_errno = 0;  // NOLINT(runtime/int)
  curl_easy_getinfo(curl, CURLINFO_OS_ERRNO, &os_errno);
  const int error =
      net::NetErrorFromCurlResult(code, static_cast<int>(os_errno));
  // Called only after a failure, so a code that maps to OK is turned into a general error and
  // cannot pass for success.
  return error == net::OK ? net::ERR_FAILED : error;
}

// The fingerprint the transfer context keeps a certificate under.
std::string FingerprintOf(X509* certificate) {
  unsigned char* der = nullptr;
  // Given a null pointer, OpenSSL allocates the DER buffer itself, which is why it is released
  // with OPENSSL_free below.
  const int length = i2d_X509(certificate, &der);
  if (length <= 0) {
    return std::string();
  }
  std::string fingerprint =
      net::CertificateFingerprintHex(std::vector<uint8_t>(der, der + length));
  OPENSSL_free(der);
  return fingerprint;
}

// The name TLS checks and the context keeps exceptions under: an IPv6
// literal without its brackets.
std::string TlsNameOf(const std::string& host) {
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    return host.substr(1, host.size() - 2);
  }
  return host;
}

int ConnectionSslIndex() {
  // One slot for the whole process, reserved on first use. Static initialisation keeps this to a
  // single call even when several workers arrive together.
  static const int index =
      SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
  return index;
}

// One connection on the network thread: the connect-only transfer, then
// the socket watch that moves the bytes. Every member is the network
// thread's; tasks from the owner reach it through a shared reference.
class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(WebSocketConnectParams params,
             scoped_refptr<base::SequencedTaskRunner> owner_runner,
             base::WeakPtr<CurlTransport> owner)
      : params_(std::move(params)),
        owner_runner_(std::move(owner_runner)),
        owner_(std::move(owner)) {}
  ~Connection() {
    if (easy_) {
      // Runs with the last reference. The handle goes before the list it may still point to, since
      // libcurl does not copy that list.
      curl_easy_cleanup(easy_);
    }
    curl_slist_free_all(connect_to_);
  }

  void Start();
  // Until the connect is done Flush returns at once, so bytes written early wait in `pending_` and
  // go out from OnConnected.
  void Write(std::string bytes) {
    pending_.append(bytes);
    Flush();
  }
  void Consumed(size_t bytes) {
    // Only the step from paused to below the limit restarts reading. Otherwise the watch is
    // already asking for input.
    const bool was_paused = unconsumed_ >= kMaxUnconsumed;
    unconsumed_ -= std::min(bytes, unconsumed_);
    if (was_paused && unconsumed_ < kMaxUnconsumed) {
      // TLS may hold bytes the socket no longer signals.
      Read();
    }
  }
  void CloseAfterWrites() {
    closing_ = true;
    Flush();
  }
  void Stop() {
    // `abort_` reaches a connect that is still blocking a worker, while Finish makes the network
    // thread ignore its result.
    abort_ = true;
    Finish();
  }

 private:
  static int Progress(void* self,
                      curl_off_t,
                      curl_off_t,
                      curl_off_t,
                      curl_off_t) {
    // A nonzero return makes libcurl abort the transfer. This runs on the connecting worker, hence
    // the atomic.
    return static_cast<Connection*>(self)->abort_.load() ? 1 : 0;
  }
  // The test roots join the host's, the name check is ours, and a server
  // asking for a client certificate gets none.
  static CURLcode ConfigureTls(CURL* easy, void* ssl_ctx, void* self);
  static int VerifyCertificate(int preverify_ok, X509_STORE_CTX* store);
  // The whole chain at once, while the context has a verifier.
  static int JudgeChain(X509_STORE_CTX* store, void* self);
  // Asks the context's verifier about the certificate the handshake
  // stopped at, then connects again to act on its answer.
  void AskForVerdict();
  void OnVerdict(const std::string& fingerprint, int32_t answer);
  // Keeps the last head the proxy answered the tunnel's request with.
  static size_t OnHeader(char* data, size_t size, size_t count, void* self);
  void OnResolved(const net::HostResolveResult& result);
  void Perform();
  void OnConnected(CURLcode result);
  void OnReady(short revents);
  void Read();
  void Flush();
  void UpdateEvents();
  void Finish();
  void PostConnected(int error, const net::IPEndPoint& peer);
  void PostRead(std::string bytes);
  void PostClosed(int error);

  WebSocketConnectParams params_;
  const scoped_refptr<base::SequencedTaskRunner> owner_runner_;
  const base::WeakPtr<CurlTransport> owner_;  // Used only on its runner.
  CURL* easy_ = nullptr;
  curl_slist* connect_to_ = nullptr;
  std::string url_;
  // Empty for a direct connection, and tested as that flag once Start has run.
  std::string proxy_;
  // Read by the worker that connects.
  std::atomic<bool> abort_{false};
  // The first certificate error of the handshake, set by the worker that
  // connects.
  int cert_error_ = net::OK;
  // While the context's verifier judges: the handshake that stopped for
  // its verdict (set by the worker that connects), and the verdict the
  // next handshake with that certificate acts on.
  bool judged_ = false;
  std::optional<net::ChainVerdict> unjudged_;
  // The fingerprint of the certificate that was judged, and the verifier's answer about it.
  std::optional<std::pair<std::string, int32_t>> verdict_;
  std::string connect_head_;
  // Once set, tasks and socket events that still arrive do nothing.
  bool finished_ = false;
  bool closing_ = false;
  // Invalid until OnConnected has a live connection, which holds back Read and Flush while the
  // worker is using the handle.
  curl_socket_t socket_ = CURL_SOCKET_BAD;
  uint64_t watch_ = 0;
  std::string pending_;
  // Bytes posted to the owner and not yet returned through Consumed.
  size_t unconsumed_ = 0;
  size_t unreported_sent_ = 0;
};

// The owner's end, used on one sequence. It holds no socket state: calls are posted to the shared
// connection, and the Deliver methods run here as tasks that pass results to the delegate.
class CurlTransport : public WebSocketTransport {
 public:
  CurlTransport() = default;
  ~CurlTransport() override {
    DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
    // A closing connection still sends what is queued.
    if (connection_ && !closing_) {
      Post(&Connection::Stop);
    }
  }

  void Connect(const WebSocketConnectParams& params,
               Delegate* delegate) override {
    DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
    delegate_ = delegate;
    // The connection gets only a weak pointer back, so results posted after this object is gone
    // are dropped.
    connection_ = std::make_shared<Connection>(
        params, base::SequencedTaskRunner::GetCurrentDefault(),
        weak_factory_.GetWeakPtr());
    Post(&Connection::Start);
  }
  void Write(std::string bytes) override {
    DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
    net::NetworkThread::Get()->PostTask(
        FROM_HERE,
        base::BindOnce(&Connection::Write, connection_, std::move(bytes)));
  }
  void Consumed(size_t bytes) override {
    DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
    net::NetworkThread::Get()->PostTask(
        FROM_HERE, base::BindOnce(&Connection::Consumed, connection_, bytes));
  }
  void CloseAfterWrites() override {
    DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
    // From here the delegate hears nothing more, not even results already queued for this
    // sequence.
    delegate_ = nullptr;
    closing_ = true;
    Post(&Connection::CloseAfterWrites);
  }

  void DeliverConnected(int error, net::IPEndPoint peer) {
    if (delegate_) {
      delegate_->OnTransportConnected(error, peer);
    }
  }
  void DeliverProxyAuthRequired(std::string head) {
    if (delegate_) {
      delegate_->OnTransportProxyAuthRequired(head);
    }
  }
  void DeliverRead(std::string bytes) {
    if (delegate_) {
      delegate_->OnTransportRead(std::move(bytes));
    }
  }
  void DeliverWritten(size_t bytes) {
    if (delegate_) {
      delegate_->OnTransportWritten(bytes);
    }
  }
  void DeliverClosed(int error) {
    if (delegate_) {
      delegate_->OnTransportClosed(error);
    }
  }

 private:
  void Post(void (Connection::*method)()) {
    // The bound shared reference keeps the connection alive until the task has run, even if this
    // object is destroyed first.
    net::NetworkThread::Get()->PostTask(FROM_HERE,
                                        base::BindOnce(method, connection_));
  }

  THREAD_CHECKER(thread_checker_);
  Delegate* delegate_ = nullptr;  // Outlives the transport.
  bool closing_ = false;
  std::shared_ptr<Connection> connection_;
  base::WeakPtrFactory<CurlTransport> weak_factory_{this};
};

void Connection::Start() {
  // Stop may have come before the connect began. OnVerdict also calls this method, for the second
  // handshake.
  if (finished_) {
    return;
  }
  easy_ = curl_easy_init();
  if (!easy_) {
    PostConnected(net::ERR_INSUFFICIENT_RESOURCES, net::IPEndPoint());
    finished_ = true;
    return;
  }
  const std::string authority =
      params_.host + ":" + std::to_string(params_.port);
  url_ = std::string(params_.tls ? "https://" : "http://") + authority + "/";
  curl_easy_setopt(easy_, CURLOPT_URL, url_.c_str());
  // libcurl stops once the connection, with its tunnel and TLS, is up. No HTTP request is sent,
  // and the bytes then go through curl_easy_send and curl_easy_recv.
  curl_easy_setopt(easy_, CURLOPT_CONNECT_ONLY, 1L);
  // Keeps libcurl from using signals, which do not suit a process with several threads.
  curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
  if (!params_.mapped_host.empty()) {
    connect_to_ = curl_slist_append(
        connect_to_, (authority + ":" + params_.mapped_host + ":" +
                      std::to_string(params_.mapped_port))
                         .c_str());
    curl_easy_setopt(easy_, CURLOPT_CONNECT_TO, connect_to_);
  }
  if (params_.proxy && !params_.proxy->is_direct()) {
    proxy_ = ProxySchemePrefix(params_.proxy->scheme()) +
             params_.proxy->host() + ":" +
             std::to_string(params_.proxy->port());
    curl_easy_setopt(easy_, CURLOPT_HTTPPROXYTUNNEL, 1L);
    curl_easy_setopt(easy_, CURLOPT_NOPROXY, "");
    curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &Connection::OnHeader);
    curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
    if (params_.proxy_credentials) {
      // A scheme other than digest, compared without regard to case, is answered as Basic.
      curl_easy_setopt(
          easy_, CURLOPT_PROXYAUTH,
          base::EqualsCaseInsensitiveASCII(params_.proxy_auth_scheme, "digest")
              ? CURLAUTH_DIGEST
              : CURLAUTH_BASIC);
      curl_easy_setopt(
          easy_, CURLOPT_PROXYUSERNAME,
          base::UTF16ToUTF8(params_.proxy_credentials->username).c_str());
      curl_easy_setopt(
          easy_, CURLOPT_PROXYPASSWORD,
          base::UTF16ToUTF8(params_.proxy_credentials->password).c_str());
    }
  } else {
    curl_easy_setopt(easy_, CURLOPT_NOPROXY, "*");
  }
  // Empty: no proxy, whatever the environment says.
  curl_easy_setopt(easy_, CURLOPT_PROXY, proxy_.c_str());
  // The network context's TLS rules, as its https transfers have them.
  const mojom::SSLVersion version_min =
      params_.context ? params_.context->GetSettings().ssl_config.version_min
                      : mojom::SSLVersion::kTLS12;
  curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYPEER, 1L);
  // libcurl's own name check is off because ConfigureTls hands the name to OpenSSL. A mismatch
  // then shows up as a verification error, which an exception of the context can cover.
  curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYHOST, 0L);
  curl_easy_setopt(easy_, CURLOPT_SSLVERSION,
                   version_min == mojom::SSLVersion::kTLS13
                       ? CURL_SSLVERSION_TLSv1_3
                       : CURL_SSLVERSION_TLSv1_2);
  if (!net::TestRootCerts::GetInstance()->IsEmpty()) {
    // A cached store would keep roots that have gone since.
    curl_easy_setopt(easy_, CURLOPT_CA_CACHE_TIMEOUT, 0L);
  }
  // Taken anew for each attempt, and before the worker starts, since ConfigureTls reads it there.
  judged_ = params_.context && params_.context->HasVerifier();
  curl_easy_setopt(easy_, CURLOPT_SSL_CTX_FUNCTION, &Connection::ConfigureTls);
  curl_easy_setopt(easy_, CURLOPT_SSL_CTX_DATA, this);
  // Without this libcurl never calls Progress, and Stop could not interrupt a connect.
  curl_easy_setopt(easy_, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(easy_, CURLOPT_XFERINFOFUNCTION, &Connection::Progress);
  curl_easy_setopt(easy_, CURLOPT_XFERINFODATA, this);
  if (!params_.context) {
    Perform();
    return;
  }
  // The context's resolver finds the server, or the proxy, which looks the
  // server up itself.
  const bool proxied = !proxy_.empty();
  // The callback holds a shared reference, so the connection outlives a slow lookup. OnResolved
  // checks whether it was stopped meanwhile.
  params_.context->GetHostResolver()->Resolve(
      proxied ? params_.proxy->host() : params_.host,
      static_cast<uint16_t>(proxied ? params_.proxy->port() : params_.port),
      mojom::ResolveHostParameters(),
      base::BindOnce(&Connection::OnResolved, shared_from_this()));
}

// static
CURLcode Connection::ConfigureTls(CURL* /*easy*/, void* ssl_ctx, void* self) {
  auto* connection = static_cast<Connection*>(self);
  auto* context = static_cast<SSL_CTX*>(ssl_ctx);
  net::TestRootCerts::GetInstance()->AddToStore(
      SSL_CTX_get_cert_store(context));
  X509_VERIFY_PARAM* param = SSL_CTX_get0_param(context);
  const std::string host = TlsNameOf(connection->params_.host);
  net::IPAddress literal;
  // An address is matched against the certificate's IP entries and a name against its DNS names,
  // so OpenSSL must be told which of the two it has.
  if (literal.AssignFromIPLiteral(host)) {
    X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str());
  } else {
    X509_VERIFY_PARAM_set1_host(param, host.c_str(), 0);
  }
  // The verify callback receives no pointer of ours. It finds the connection through this slot.
  SSL_CTX_set_ex_data(context, ConnectionSslIndex(), connection);
  SSL_CTX_set_verify(context, SSL_VERIFY_PEER, &Connection::VerifyCertificate);
  if (connection->judged_) {
    // This replaces OpenSSL's whole chain check, so JudgeChain alone decides whether the handshake
    // goes on.
    SSL_CTX_set_cert_verify_callback(context, &Connection::JudgeChain,
                                     connection);
  }
  // Returning 0 means that there is no certificate to offer, and the handshake continues without
  // one.
  SSL_CTX_set_client_cert_cb(context,
                             [](SSL*, X509**, EVP_PKEY**) { return 0; });
  return CURLE_OK;
}

// static
int Connection::VerifyCertificate(int preverify_ok, X509_STORE_CTX* store) {
  if (preverify_ok) {
    return 1;
  }
  auto* ssl = static_cast<SSL*>(
      X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
  auto* connection = ssl ? static_cast<Connection*>(SSL_CTX_get_ex_data(
                               SSL_get_SSL_CTX(ssl), ConnectionSslIndex()))
                         : nullptr;
  if (!connection) {
    return 0;
  }
  // A certificate the context let through for this host goes on, and only
  // it, as for the context's https loads.
  X509* leaf = X509_STORE_CTX_get0_cert(store);
  const scoped_refptr<TransferContext>& context = connection->params_.context;
  if (leaf && context &&
      context->IsCertificateAllowed(TlsNameOf(connection->params_.host),
                                    FingerprintOf(leaf))) {
    // The stored error is cleared as well, so the handshake's verify result does not still report
    // the failure that was let through.
    X509_STORE_CTX_set_error(store, X509_V_OK);
    return 1;
  }
  // The first error is kept, and OnConnected prefers it to libcurl's more general code.
  if (connection->cert_error_ == net::OK) {
    net::CertStatus status = 0;
    connection->cert_error_ = net::NetErrorFromOpenSSLVerifyError(
        X509_STORE_CTX_get_error(store), &status);
  }
  return 0;
}

// static
int Connection::JudgeChain(X509_STORE_CTX* store, void* self) {
  auto* connection = static_cast<Connection*>(self);
  net::ChainVerdict verdict = net::VerifyPresentedChain(store);
  const std::string host = TlsNameOf(connection->params_.host);
  // An exception already granted for this host wins, without asking the verifier.
  if (!verdict.fingerprint.empty() &&
      connection->params_.context->IsCertificateAllowed(host,
                                                        verdict.fingerprint)) {
    X509_STORE_CTX_set_error(store, X509_V_OK);
    return 1;
  }
  // The answer counts only for the certificate it was given for. If the server presents another on
  // the second connect, the verifier is asked again.
  if (!connection->verdict_ ||
      connection->verdict_->first != verdict.fingerprint) {
    // Not judged yet: the handshake ends, and the next acts on the verdict.
    X509_STORE_CTX_set_error(store, X509_V_ERR_APPLICATION_VERIFICATION);
    connection->unjudged_ = std::move(verdict);
    return 0;
  }
  const int error =
      net::NetErrorFromVerifierAnswer(connection->verdict_->second);
  if (error == net::OK) {
    X509_STORE_CTX_set_error(store, X509_V_OK);
    return 1;
  }
  X509_STORE_CTX_set_error(store, X509_V_ERR_APPLICATION_VERIFICATION);
  connection->cert_error_ = error;
  return 0;
}

void Connection::AskForVerdict() {
  // Taken out and reset, or the next OnConnected would take the finished handshake for another one
  // awaiting a verdict.
  net::ChainVerdict verdict = std::move(*unjudged_);
  unjudged_.reset();
  TransferContext::Verification request;
  request.host = TlsNameOf(params_.host);
  request.default_error = verdict.error;
  request.default_result = verdict.result;
  request.certificate = verdict.presented;
  // A weak reference: a verifier that takes long does not keep a dropped connection alive.
  auto reply = base::BindOnce(
      [](std::weak_ptr<Connection> weak, std::string fingerprint,
         int32_t answer) {
        if (std::shared_ptr<Connection> self = weak.lock()) {
          self->OnVerdict(fingerprint, answer);
        }
      },
      weak_from_this(), verdict.fingerprint);
  // The verifier went meanwhile: the network service's verdict stands.
  if (!params_.context->RequestVerification(
          request, net::NetworkThread::Get()->task_runner(),
          std::move(reply))) {
    OnVerdict(verdict.fingerprint, verdict.error);
  }
}

void Connection::OnVerdict(const std::string& fingerprint, int32_t answer) {
  if (finished_) {
    return;
  }
  // Replaces any earlier answer, so just the latest certificate's verdict is remembered.
  verdict_.emplace(fingerprint, answer);
  if (easy_) {
    curl_easy_cleanup(easy_);
    easy_ = nullptr;
  }
  curl_slist_free_all(connect_to_);
  // Start appends to this list, so it must not find the freed pointer.
  connect_to_ = nullptr;
  // Left in place, the last handshake's error would be reported for a failure of the next one.
  cert_error_ = net::OK;
  connect_head_.clear();
  Start();
}

// static
size_t Connection::OnHeader(char* data, size_t size, size_t count, void* self) {
  auto* connection = static_cast<Connection*>(self);
  const std::string_view line(data, size * count);
  // A status line starts a new head. When a digest exchange brings two responses, only the second
  // remains.
  if (line.rfind("HTTP/", 0) == 0) {
    connection->connect_head_.clear();
  }
  // The blank line that ends a head is left out.
  if (line != "\r\n") {
    connection->connect_head_.append(line);
  }
  // Any other count would make libcurl fail the transfer.
  return size * count;
}

void Connection::OnResolved(const net::HostResolveResult& result) {
  if (finished_) {
    return;
  }
  if (result.error != net::OK || result.endpoints.empty()) {
    // With a proxy, the name looked up was the proxy's, so the failure is reported as the proxy's.
    PostConnected(proxy_.empty() ? net::ERR_NAME_NOT_RESOLVED
                                 : net::ERR_PROXY_CONNECTION_FAILED,
                  net::IPEndPoint());
    finished_ = true;
    return;
  }
  const net::IPEndPoint& found = result.endpoints.front();
  // Brackets keep the address's colons apart from the port's: "::1" becomes "[::1]".
  const std::string address = found.address.IsIPv6()
                                  ? "[" + found.address.ToString() + "]"
                                  : found.address.ToString();
  if (proxy_.empty()) {
    // The resolved address takes the place of any entry Start made.
    curl_slist_free_all(connect_to_);
    connect_to_ = curl_slist_append(
        nullptr, (params_.host + ":" + std::to_string(params_.port) + ":" +
                  address + ":" + std::to_string(found.port))
                     .c_str());
    curl_easy_setopt(easy_, CURLOPT_CONNECT_TO, connect_to_);
  } else {
    proxy_ = ProxySchemePrefix(params_.proxy->scheme()) + address + ":" +
             std::to_string(found.port);
    curl_easy_setopt(easy_, CURLOPT_PROXY, proxy_.c_str());
  }
  Perform();
}

void Connection::Perform() {
  // The multi handle closes a connect-only connection as it lets the
  // handle go, so the connect itself blocks a worker; the bytes then move
  // on the network thread.
  base::ThreadPool::PostTask(
      FROM_HERE, {base::MayBlock()},
      base::BindOnce(
          [](std::shared_ptr<Connection> self) {
            // While this blocks, the handle belongs to the worker. Posting the result hands it
            // back, along with the certificate results and proxy head that the callbacks stored.
            const CURLcode result = curl_easy_perform(self->easy_);
            net::NetworkThread::Get()->PostTask(
                FROM_HERE,
                base::BindOnce(&Connection::OnConnected, self, result));
          },
          shared_from_this()));
}

void Connection::OnConnected(CURLcode result) {
  if (finished_) {
    return;
  }
  // Comes before the error is worked out, because this handshake was stopped on purpose.
  if (unjudged_) {
    AskForVerdict();
    return;
  }
  int error = result == CURLE_OK       ? net::OK
              : cert_error_ != net::OK ? cert_error_
                                       : NetErrorOf(easy_, result);
  if (!proxy_.empty()) {
    long status = 0;  // NOLINT(runtime/int)
    curl_easy_getinfo(easy_, CURLINFO_HTTP_CONNECTCODE, &status);
    // The owner gets the proxy's head in place of a connect result. This connection ends here, so
    // an answer needs a new one.
    if (status == 407) {
      owner_runner_->PostTask(
          FROM_HERE, base::BindOnce(&CurlTransport::DeliverProxyAuthRequired,
                                    owner_, connect_head_));
      finished_ = true;
      return;
    }
    // Zero means that no CONNECT response was seen, as with a SOCKS proxy, and is no error.
    if (error == net::OK && status != 0 && status != 200) {
      error = net::ERR_TUNNEL_CONNECTION_FAILED;
    }
  }
  if (error == net::OK &&
      (curl_easy_getinfo(easy_, CURLINFO_ACTIVESOCKET, &socket_) != CURLE_OK ||
       socket_ == CURL_SOCKET_BAD)) {
    error = net::ERR_CONNECTION_FAILED;
  }
  net::IPEndPoint peer;
  if (error == net::OK) {
    char* ip = nullptr;
    long port = 0;  // NOLINT(runtime/int)
    curl_easy_getinfo(easy_, CURLINFO_PRIMARY_IP, &ip);
    curl_easy_getinfo(easy_, CURLINFO_PRIMARY_PORT, &port);
    if (ip) {
      peer.address.AssignFromIPLiteral(ip);
    }
    peer.port = static_cast<uint16_t>(port);
  }
  // Posted ahead of the first Read, so the owner hears of the connection before its bytes.
  PostConnected(error, peer);
  if (error != net::OK) {
    finished_ = true;
    return;
  }
  // The callback holds a shared reference, so a connection that is still sending its last bytes
  // can outlive the transport.
  watch_ = net::NetworkThread::Get()->WatchSocket(
      socket_, POLLIN,
      base::BindRepeating(&Connection::OnReady, weak_from_this().lock()));
  // Bytes that came with the handshake may already sit in TLS, where the socket does not signal
  // them.
  Read();
  Flush();
}

void Connection::OnReady(short revents) {
  if (finished_) {
    return;
  }
  if (revents & POLLOUT) {
    Flush();
  }
  // Errors and hangups go to Read as well, where receiving turns them into a close with its code.
  if (revents & (POLLIN | POLLERR | POLLHUP)) {
    Read();
  }
}

void Connection::Read() {
  if (finished_ || socket_ == CURL_SOCKET_BAD) {
    return;
  }
  std::string bytes;
  char buffer[64 * 1024];
  // From an empty count, four full reads of 64 KiB reach the 256 KiB chunk and end the loop.
  while (unconsumed_ + bytes.size() < kMaxUnconsumed &&
         bytes.size() < kMaxReadChunk) {
    size_t received = 0;
    const CURLcode code =
        curl_easy_recv(easy_, buffer, sizeof(buffer), &received);
    if (code == CURLE_AGAIN) {
      break;
    }
    // Success with zero bytes is the peer's orderly end. What was read before it is posted first,
    // so the owner gets the last data ahead of the close.
    if (code != CURLE_OK || received == 0) {
      PostRead(std::move(bytes));
      PostClosed(code == CURLE_OK ? net::OK : NetErrorOf(easy_, code));
      Finish();
      return;
    }
    bytes.append(buffer, received);
  }
  PostRead(std::move(bytes));
  UpdateEvents();
}

void Connection::Flush() {
  if (finished_ || socket_ == CURL_SOCKET_BAD) {
    return;
  }
  size_t offset = 0;
  while (offset < pending_.size()) {
    size_t sent = 0;
    const CURLcode code = curl_easy_send(easy_, pending_.data() + offset,
                                         pending_.size() - offset, &sent);
    // The socket is full. The rest stays in `pending_`, and UpdateEvents asks to hear when there
    // is room.
    if (code == CURLE_AGAIN) {
      break;
    }
    if (code != CURLE_OK) {
      PostClosed(NetErrorOf(easy_, code));
      Finish();
      return;
    }
    offset += sent;
  }
  pending_.erase(0, offset);
  // Told in batches: the owner only waits for these past megabytes.
  unreported_sent_ += offset;
  // After 200 KiB nothing is reported yet. Another 100 KiB makes 300, and all of it is told at
  // once.
  if (unreported_sent_ >= kReportBatch) {
    owner_runner_->PostTask(
        FROM_HERE, base::BindOnce(&CurlTransport::DeliverWritten, owner_,
                                  unreported_sent_));
    unreported_sent_ = 0;
  }
  // With nothing queued, a requested close takes effect on this first call.
  if (closing_ && pending_.empty()) {
    Finish();
    return;
  }
  UpdateEvents();
}

void Connection::UpdateEvents() {
  if (!watch_) {
    return;
  }
  short events = 0;
  // Leaving input out of the events is what pauses reading. The system's buffers then fill and
  // slow the peer.
  if (unconsumed_ < kMaxUnconsumed) {
    events |= POLLIN;
  }
  // Asked for only while bytes wait, as an idle socket is nearly always writable and would wake
  // the thread again and again.
  if (!pending_.empty()) {
    events |= POLLOUT;
  }
  net::NetworkThread::Get()->SetSocketEvents(watch_, events);
}

void Connection::Finish() {
  if (finished_) {
    return;
  }
  // Set now, although the watch goes later, so events in between are ignored and a second call
  // posts no second task.
  finished_ = true;
  // Not inside the watch's own callback: the watch goes in a task of its
  // own, the handle with the last reference.
  net::NetworkThread::Get()->PostTask(
      FROM_HERE,
      base::BindOnce(
          [](std::shared_ptr<Connection> self) {
            if (self->watch_) {
              net::NetworkThread::Get()->StopWatchingSocket(self->watch_);
              self->watch_ = 0;
            }
          },
          shared_from_this()));
}

void Connection::PostConnected(int error, const net::IPEndPoint& peer) {
  owner_runner_->PostTask(
      FROM_HERE,
      base::BindOnce(&CurlTransport::DeliverConnected, owner_, error, peer));
}

void Connection::PostRead(std::string bytes) {
  // Read often ends with nothing new, and the owner gets no empty reads.
  if (bytes.empty()) {
    return;
  }
  // Counted when posted, so bytes still on their way to the owner already count against the limit.
  unconsumed_ += bytes.size();
  owner_runner_->PostTask(FROM_HERE, base::BindOnce(&CurlTransport::DeliverRead,
                                                    owner_, std::move(bytes)));
}

void Connection::PostClosed(int error) {
  owner_runner_->PostTask(
      FROM_HERE, base::BindOnce(&CurlTransport::DeliverClosed, owner_, error));
}

}  // namespace

std::unique_ptr<WebSocketTransport> CreateCurlWebSocketTransport() {
  return std::make_unique<CurlTransport>();
}

}  // namespace network
