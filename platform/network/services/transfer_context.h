#ifndef PLATFORM_NETWORK_SERVICES_TRANSFER_CONTEXT_H_
#define PLATFORM_NETWORK_SERVICES_TRANSFER_CONTEXT_H_

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/base/memory/ref_counted.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/synchronization/lock.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/base/time/time.h"
#include "platform/network/net/base/auth.h"
#include "platform/network/net/base/host_mapping_rules.h"
#include "platform/network/net/base/network_thread.h"
#include "platform/network/net/cert/x509_certificate.h"
#include "platform/network/net/cookies/cookie_store.h"
#include "platform/network/net/http/http_cache.h"
#include "platform/network/net/proxy_resolution/proxy_config.h"
#include "platform/network/net/shared_dictionary/shared_dictionary_store.h"
#include "platform/network/public/mojom/cert_verifier_client.h"
#include "platform/network/public/mojom/ssl_config.h"
#include "platform/network/services/net_log_exporter.h"
#include "platform/network/services/preconnected_sockets.h"

namespace net {
class HostResolver;
}  // namespace net

namespace network {

class TransferContext;

// The last reference may go on any thread; the context goes on the
// network thread, where its resolver lives.
struct TransferContextTraits {
  static void Destruct(const TransferContext* context);
};

// What one network context's transfers share on the network thread: the
// settings each load starts with, the libcurl share handle (connections,
// TLS sessions), the authentication cache, the certificates let through
// despite an error, the client-certificate answers and the host resolver.
// Made on the context's sequence; settings and records are guarded by
// `lock_` and serve any thread, the rest is the network thread's.
class TransferContext
    : public base::RefCountedThreadSafe<TransferContext,
                                        TransferContextTraits> {
 public:
  // How an emulated network behaves; the defaults throttle nothing.
  struct Conditions {
    bool offline = false;
    // Waited before each load starts.
    base::TimeDelta latency;
    // Bytes per second; 0 (or not a positive finite number): no limit.
    double download_throughput = 0;
    double upload_throughput = 0;
  };

  // What a load reads once, as it starts.
  struct Settings {
    Settings();
    Settings(const Settings&);
    Settings& operator=(const Settings&);
    ~Settings();

    std::string user_agent;
    // Sent unless the request has its own; empty: none.
    std::string accept_language;
    bool enable_brotli = false;
    bool enable_zstd = false;
    bool enable_referrers = false;
    bool http_cache_enabled = true;
    net::ProxyConfig proxy_config;
    mojom::SSLConfig ssl_config;
    // libcurl's authentication schemes (CURLAUTH_*) a challenge may use.
    unsigned long allowed_auth_schemes;  // NOLINT(runtime/int)
    // Strict secure DNS: names fail rather than go out in clear text.
    bool secure_dns_only = false;
    Conditions conditions;
  };

  // A client certificate and its key (PKCS #8 DER) for one server.
  struct ClientCertificate {
    scoped_refptr<net::X509Certificate> certificate;
    std::vector<uint8_t> private_key;
  };

  explicit TransferContext(const Settings& settings);
  TransferContext(const TransferContext&) = delete;
  TransferContext& operator=(const TransferContext&) = delete;

  Settings GetSettings() const;
  void SetProxyConfig(const net::ProxyConfig& config);
  void SetSSLConfig(const mojom::SSLConfig& config);
  // The schemes from the network service's settings, as a libcurl mask.
  void SetAllowedAuthSchemes(unsigned long mask);  // NOLINT(runtime/int)
  void SetSecureDnsOnly(bool secure_only);
  void SetUserAgent(const std::string& user_agent);
  void SetConditions(const Conditions& conditions);
  void SetAcceptLanguage(const std::string& accept_language);
  // Forgets every answer to an authentication challenge.
  void ClearCredentials();

  // Credentials answered before for `origin` ("scheme://host:port") and
  // `realm`, by server or proxy.
  std::optional<net::AuthCredentials> LookUpCredentials(
      const std::string& origin,
      const std::string& realm,
      bool is_proxy) const;
  void StoreCredentials(const std::string& origin,
                        const std::string& realm,
                        bool is_proxy,
                        const net::AuthCredentials& credentials);

  // `fingerprint`: the SHA-256 of the leaf certificate's DER.
  void AllowCertificate(const std::string& host,
                        const std::string& fingerprint);
  bool IsCertificateAllowed(const std::string& host,
                            const std::string& fingerprint) const;

  // The answer to a client-certificate request of `host_and_port`; none
  // refuses the request.
  void SetClientCertificate(const std::string& host_and_port,
                            std::optional<ClientCertificate> answer);
  std::optional<ClientCertificate> GetClientCertificate(
      const std::string& host_and_port) const;

  // The context's cookies; set once, before any load.
  void SetCookieStore(scoped_refptr<net::CookieStore> store) {
    cookie_store_ = std::move(store);
  }
  net::CookieStore* cookie_store() const { return cookie_store_.get(); }
  // The log the context's transfers report to from now on; null: none.
  void SetNetLog(scoped_refptr<NetLogExporter> log);
  scoped_refptr<NetLogExporter> net_log() const;
  // The context's HTTP cache; set once, before any load.
  void SetHttpCache(scoped_refptr<net::HttpCache> cache) {
    http_cache_ = std::move(cache);
  }
  const scoped_refptr<net::HttpCache>& http_cache() const {
    return http_cache_;
  }
  // The context's compression dictionaries; set once, before any load.
  void SetSharedDictionaryStore(
      scoped_refptr<net::SharedDictionaryStore> store) {
    shared_dictionary_store_ = std::move(store);
  }
  const scoped_refptr<net::SharedDictionaryStore>& shared_dictionary_store()
      const {
    return shared_dictionary_store_;
  }
  // A server certificate as the network service judged it, for the
  // context's verifier.
  struct Verification {
    Verification();
    Verification(const Verification&);
    ~Verification();
    std::string host;
    int32_t default_error = 0;
    net::CertVerifyResult default_result;
    scoped_refptr<net::X509Certificate> certificate;
  };
  using VerifyReply = base::OnceCallback<void(int32_t error)>;
  // Runs on `runner` (the context's sequence) and answers there, once.
  using Verifier =
      base::RepeatingCallback<void(const Verification&, VerifyReply)>;
  // A null `verifier` leaves certificates to the network service.
  void SetVerifier(Verifier verifier,
                   scoped_refptr<base::SequencedTaskRunner> runner);
  bool HasVerifier() const;
  // Asks the verifier from any thread; `reply` runs on `reply_runner`,
  // with the default error when the verifier went meanwhile. False, with
  // nothing asked, without a verifier.
  bool RequestVerification(
      const Verification& verification,
      scoped_refptr<base::SequencedTaskRunner> reply_runner,
      VerifyReply reply);

  // Network thread only:
  net::TransferShare* share() const { return share_.get(); }
  // Held by each transfer that uses it, so that it goes after them.
  scoped_refptr<net::TransferShare> GetShare() const { return share_; }
  // Later transfers open new connections; the old ones close once no
  // transfer holds them, preconnected ones at once.
  void CloseAllConnections();
  // Connections opened ahead of the transfers to a host and port.
  PreconnectedSockets* preconnected_sockets() {
    return preconnected_sockets_.get();
  }
  // Made on first use, with the host-rules switch of the process.
  net::HostResolver* GetHostResolver();
  // Whether the context has gone: no load starts any more.
  bool is_shut_down() const { return shut_down_; }
  // Runs every `Cancel` closure registered, once.
  void Shutdown();
  using LoaderId = uint64_t;
  LoaderId AddLoader(base::OnceClosure cancel);
  void RemoveLoader(LoaderId id);

 private:
  friend struct TransferContextTraits;
  friend class base::RefCountedThreadSafe<TransferContext,
                                          TransferContextTraits>;
  ~TransferContext();

  mutable base::Lock lock_;
  // Guarded by `lock_`:
  Settings settings_;
  std::map<std::tuple<std::string, std::string, bool>, net::AuthCredentials>
      credentials_;
  std::set<std::pair<std::string, std::string>> allowed_certificates_;
  std::map<std::string, ClientCertificate> client_certificates_;
  Verifier verifier_;
  scoped_refptr<base::SequencedTaskRunner> verifier_runner_;
  scoped_refptr<NetLogExporter> net_log_;

  // Thread-safe itself; set before loads start.
  scoped_refptr<net::CookieStore> cookie_store_;
  scoped_refptr<net::HttpCache> http_cache_;
  scoped_refptr<net::SharedDictionaryStore> shared_dictionary_store_;

  // Network thread only:
  scoped_refptr<net::TransferShare> share_;
  std::unique_ptr<net::HostResolver> host_resolver_;
  std::unique_ptr<PreconnectedSockets> preconnected_sockets_;
  bool shut_down_ = false;
  std::map<LoaderId, base::OnceClosure> loaders_;
  LoaderId next_loader_id_ = 1;
};

}  // namespace network

#endif  // PLATFORM_NETWORK_SERVICES_TRANSFER_CONTEXT_H_
