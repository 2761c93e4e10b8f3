#ifndef PLATFORM_NETWORK_SERVICES_CURL_URL_LOADER_H_
#define PLATFORM_NETWORK_SERVICES_CURL_URL_LOADER_H_

#include <curl/curl.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/mojo/bindings/pending.h"
#include "platform/mojo/bindings/receiver.h"
#include "platform/mojo/bindings/remote.h"
#include "platform/mojo/core/data_pipe.h"
#include "platform/mojo/core/simple_watcher.h"
#include "platform/network/net/base/auth.h"
#include "platform/network/net/base/ip_endpoint.h"
#include "platform/network/net/cert/openssl_verify.h"
#include "platform/network/net/cookies/cookie_options.h"
#include "platform/network/net/dns/host_resolver.h"
#include "platform/network/net/proxy_resolution/proxy_server.h"
#include "platform/network/net/ssl/ssl_info.h"
#include "platform/network/public/mojom/url_loader.h"
#include "platform/network/services/http_cache_transaction.h"
#include "platform/network/services/shared_dictionary_transaction.h"
#include "platform/network/services/transfer_context.h"
#include "platform/network/services/upload_body.h"

typedef struct ssl_st SSL;
typedef struct x509_st X509;
typedef struct evp_pkey_st EVP_PKEY;
typedef struct x509_store_ctx_st X509_STORE_CTX;

namespace network {

// One http(s) load as an easy handle on the network thread: the head goes
// to the client as soon as it ends, the body through a data pipe that the
// transfer waits for when it is full, redirects wait for `FollowRedirect`,
// authentication and certificate errors ask the observer, the header
// client sees the headers both ways. Owns itself; goes when it completes,
// when either pipe closes or with its context. Lives on the network thread.
class CurlURLLoader : public mojom::URLLoader {
 public:
  struct Params {
    Params();
    Params(Params&&);
    Params& operator=(Params&&);
    ~Params();

    mojo::PendingReceiver<mojom::URLLoader> receiver;
    mojo::PendingRemote<mojom::URLLoaderClient> client;
    int32_t request_id = 0;
    uint32_t options = 0;
    // Without its body, which is in `upload`, free of the requester's
    // thread.
    ResourceRequest request;
    std::vector<UploadElement> upload;
    int32_t process_id = -1;
    bool is_trusted = false;
    // A top-level navigation: lax cookies go on a cross-site one.
    bool is_top_level_navigation = false;
    // The request's own observer, else the factory's; may be invalid.
    mojo::PendingRemote<mojom::URLLoaderNetworkServiceObserver> observer;
    // May be invalid.
    mojo::PendingRemote<mojom::TrustedHeaderClient> header_client;
    scoped_refptr<TransferContext> context;
  };

  // The most redirects a load follows.
  static constexpr int kMaxRedirects = 20;
  // The most bytes of response head taken; more fails the load.
  static constexpr size_t kMaxHeaderBytes = 96 * 1024;

  // On the network thread.
  static void Start(Params params);

  CurlURLLoader(const CurlURLLoader&) = delete;
  CurlURLLoader& operator=(const CurlURLLoader&) = delete;
  ~CurlURLLoader() override;

  // mojom::URLLoader:
  void FollowRedirect(
      const std::vector<std::string>& removed_headers,
      const net::HttpRequestHeaders& modified_headers,
      const net::HttpRequestHeaders& modified_cors_exempt_headers,
      const std::optional<GURL>& new_url) override;
  void SetPriority(int32_t priority, int32_t intra_priority) override;
  void PauseReadingBodyFromNet() override;
  void ResumeReadingBodyFromNet() override;

 private:
  // Why the loader stopped a transfer itself.
  enum class Abort {
    kNone,
    kHeadersTooBig,
    kMalformedHead,
    kBodyClosed,
    kNoPipe,
    // A body compressed against a dictionary grew past its limit.
    kDecoding,
    kUpload,
    kClientCertificate,
  };

  // What the loader waits for over another pipe; its closing unanswered
  // lets the load go on.
  enum class Waiting {
    kNone,
    kBeforeSend,
    kHeadersReceived,
    kCertificate,
    kVerdict
  };

  explicit CurlURLLoader(Params params);

  // The steps of one attempt, in order.
  void Begin();
  void OnUploadReady(int net_error);
  void SendHeaders();
  void OnBeforeSendHeaders(
      int32_t result,
      const std::optional<net::HttpRequestHeaders>& headers);
  void ResolveHost();
  // True when the cache answered the attempt (or had to and could not).
  bool MaybeAnswerFromCache();
  void ServeCachedEntry();
  // What fits of the stored body, read straight into the pipe's chunks;
  // the rest when there is room again. A network error when the body
  // could not be read or the pipe closed.
  int PumpCachedBody();
  void OnHostResolved(const net::HostResolveResult& result);
  // Starts again with the next proxy of the list; false at its end.
  bool MaybeFallBackToNextProxy();
  void StartTransfer(const std::vector<net::IPEndPoint>& endpoints);
  bool ConfigureTransfer(const std::vector<net::IPEndPoint>& endpoints);
  void OnTransferDone(CURLcode result);
  // The network error of a failed transfer: libcurl's result, refined by
  // what the response's framing says.
  int TransferError(CURLcode result) const;
  // A body compressed against the offered dictionary, decoded and sent on;
  // false when it does not decode or the pipe closed.
  bool DeliverDecodedBody();

  // The head, once it has ended (posted from libcurl's callback).
  void ProcessHead(uint64_t attempt, uint64_t head_number);
  void OnHeadersReceived(int32_t result,
                         const std::optional<std::string>& headers,
                         const std::optional<GURL>& preserve_fragment);
  void HandleHead();
  bool MaybeAskForCredentials();
  void OnAuthCredentials(const std::optional<net::AuthCredentials>& answer);
  void ReportRedirect();
  void StartResponse();
  // Whether the load sends and stores cookies at all.
  bool CookiesAllowed() const;
  net::CookieOptions CookieOptionsForLoad() const;
  // The Cookie header of the store's cookies for the URL, before the
  // header client sees the headers.
  void AddCookieHeader();
  // The head's Set-Cookie lines into the store.
  void StoreResponseCookies();
  // False when no pipe could be made (`abort_` says so).
  bool SendResponseHead(std::string_view first_bytes);
  void OnCertificateErrorAnswer(int net_error);
  // Asks the context's verifier about the certificate this attempt's
  // handshake stopped at; the next attempt acts on its answer.
  void AskForVerdict();
  void OnVerdict(const std::string& fingerprint, int32_t answer);
  // Asks the observer for a client certificate for this host and port;
  // false without an observer.
  bool AskForClientCertificate();
  // None cancels the load; an answer is kept for the host and port and the
  // transfer starts again.
  void OnClientCertificateAnswer(
      std::optional<TransferContext::ClientCertificate> answer);

  // The body: what fits goes into the pipe, the rest waits for room.
  size_t TakeBody(const char* data, size_t size);
  void OnPipeWritable(mojo::MojoResult result, mojo::MojoHandleSignals signals);
  bool FlushPending();
  void UpdatePause();
  void MaybeFinish();
  void Complete(int net_error);
  void StopTransfer();

  // libcurl's callbacks.
  static size_t HeaderCallback(char* data, size_t size, size_t n, void* self);
  static size_t WriteCallback(char* data, size_t size, size_t n, void* self);
  static size_t ReadCallback(char* data, size_t size, size_t n, void* self);
  static int ProgressCallback(void* self,
                              curl_off_t dltotal,
                              curl_off_t dlnow,
                              curl_off_t ultotal,
                              curl_off_t ulnow);
  static int PrereqCallback(void* self,
                            char* conn_primary_ip,
                            char* conn_local_ip,
                            int conn_primary_port,
                            int conn_local_port);
  static CURLcode SslContextCallback(CURL* easy, void* ssl_ctx, void* self);
  // A new socket; connections opened ahead for this host and port go
  // (curl_url_loader_sockets.cc).
  static curl_socket_t OpenSocketCallback(void* self,
                                          curlsocktype purpose,
                                          curl_sockaddr* address);
  // What the transfer sends and gets, to the context's network log
  // (curl_url_loader_net_log.cc).
  void StartNetLogging();
  static int DebugCallback(CURL* easy,
                           curl_infotype type,
                           char* data,
                           size_t size,
                           void* self);
  static int VerifyCallback(int preverify_ok, X509_STORE_CTX* store);
  // The whole chain at once, while the context has a verifier.
  static int JudgedChainCallback(X509_STORE_CTX* store, void* self);
  static int ClientCertificateCallback(SSL* ssl, X509** x509, EVP_PKEY** key);
  size_t OnHeaderLine(std::string_view line);
  size_t OnBodyData(const char* data, size_t size);
  size_t OnUploadRead(char* buffer, size_t capacity);
  void OnUploadProgressTick(curl_off_t ulnow, curl_off_t ultotal);
  void OnUploadReadable();

  mojo::Receiver<mojom::URLLoader> receiver_;
  mojo::Remote<mojom::URLLoaderClient> client_;
  const int32_t request_id_;
  const uint32_t options_;
  ResourceRequest request_;
  const int32_t process_id_;
  const bool is_trusted_;
  const bool is_top_level_navigation_;
  mojo::Remote<mojom::URLLoaderNetworkServiceObserver> observer_;
  mojo::Remote<mojom::TrustedHeaderClient> header_client_;
  scoped_refptr<TransferContext> context_;
  TransferContext::Settings settings_;
  TransferContext::LoaderId loader_id_ = 0;
  std::unique_ptr<UploadBody> upload_;
  std::unique_ptr<HttpCacheTransaction> cache_;
  std::unique_ptr<SharedDictionaryTransaction> dictionary_;
  // Whether this attempt offers a dictionary: libcurl then decodes nothing.
  bool dictionary_offered_ = false;
  // The log this load reports to, from its first logged attempt.
  scoped_refptr<NetLogExporter> net_log_;

  // One attempt (the first request, a followed redirect, a retry with
  // credentials or past a certificate error): its easy handle and lists.
  CURL* easy_ = nullptr;
  // The connections and TLS sessions `easy_` shares; kept while it is.
  scoped_refptr<net::TransferShare> share_;
  curl_slist* header_list_ = nullptr;
  curl_slist* resolve_list_ = nullptr;
  curl_slist* connect_to_list_ = nullptr;
  uint64_t attempt_ = 0;
  bool running_ = false;
  std::string host_;  // The URL's host without brackets.
  int port_ = 0;
  std::string proxy_;  // libcurl's proxy URI; empty: direct.
  std::vector<net::ProxyServer> proxies_;
  size_t proxy_index_ = 0;
  bool proxy_fallback_ = false;
  net::HttpRequestHeaders headers_;  // As sent, after the header client.
  std::optional<net::AuthCredentials> server_credentials_;
  std::optional<net::AuthCredentials> proxy_credentials_;
  unsigned long auth_scheme_ = 0;        // NOLINT(runtime/int)
  unsigned long proxy_auth_scheme_ = 0;  // NOLINT(runtime/int)
  bool asked_for_credentials_ = false;
  Waiting waiting_ = Waiting::kNone;
  int redirects_ = 0;
  // While the context's verifier judges: the handshake that stopped for
  // its verdict, and the verdict the next handshake with that certificate
  // acts on.
  bool judged_ = false;
  std::optional<net::ChainVerdict> unjudged_;
  std::optional<std::pair<std::string, int32_t>> verdict_;

  // The response head of this attempt.
  std::string raw_head_;
  size_t header_bytes_ = 0;
  bool head_ended_ = false;
  uint64_t head_count_ = 0;
  // The challenge libcurl answers itself has come.
  bool libcurl_challenge_seen_ = false;
  mojom::URLResponseHeadPtr head_;
  std::optional<net::RedirectInfo> redirect_;
  net::AuthChallengeInfo challenge_;

  // The body.
  bool gate_closed_ = false;  // The head is being decided on.
  bool sniffing_ = false;     // The head waits for bytes to sniff.
  std::string sniff_buffer_;
  bool body_paused_ = false;
  // The requester asked for no more of the body for now.
  bool net_paused_ = false;
  bool upload_paused_ = false;
  mojo::ScopedDataPipeProducerHandle producer_;
  std::string pending_;      // Taken from libcurl, not yet in the pipe.
  size_t pending_sent_ = 0;  // Of `pending_`, what went already.
  // A body served from the cache, and what of it went already.
  scoped_refptr<net::HttpCache::Body> cached_body_;
  int64_t cached_body_sent_ = 0;
  mojo::SimpleWatcher writable_watcher_{
      mojo::SimpleWatcher::ArmingPolicy::MANUAL};
  int64_t decoded_body_length_ = 0;
  std::optional<CURLcode> transfer_result_;
  Abort abort_ = Abort::kNone;
  char error_buffer_[CURL_ERROR_SIZE] = {};

  // TLS: what verification found, and a client-certificate request.
  int cert_error_ = 0;
  net::SSLInfo cert_error_info_;
  bool client_certificate_requested_ = false;
  // DER names of the authorities the server's request accepts.
  std::vector<std::string> client_cert_authorities_;

  // Upload progress: one report in flight at a time.
  bool progress_in_flight_ = false;
  int64_t progress_reported_ = -1;

  base::WeakPtrFactory<CurlURLLoader> weak_factory_{this};
};

}  // namespace network

#endif  // PLATFORM_NETWORK_SERVICES_CURL_URL_LOADER_H_
