#ifndef PLATFORM_NETWORK_PUBLIC_MOJOM_NETWORK_CONTEXT_H_
#define PLATFORM_NETWORK_PUBLIC_MOJOM_NETWORK_CONTEXT_H_

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/base/files/file_path.h"
#include "platform/base/functional/callback.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/base/threading/thread_checker.h"
#include "platform/base/unguessable_token.h"
#include "platform/mojo/bindings/pending.h"
#include "platform/mojo/bindings/receiver.h"
#include "platform/mojo/bindings/receiver_set.h"
#include "platform/mojo/bindings/remote.h"
#include "platform/network/net/proxy_resolution/proxy_config.h"
#include "platform/network/net/shared_dictionary/shared_dictionary_store.h"
#include "platform/network/public/cpp/cors/origin_access_list.h"
#include "platform/network/public/mojom/cert_verifier_client.h"
#include "platform/network/public/mojom/cookie_manager.h"
#include "platform/network/public/mojom/host_resolver.h"
#include "platform/network/public/mojom/proxy_lookup_client.h"
#include "platform/network/public/mojom/ssl_config.h"
#include "platform/network/public/mojom/url_loader.h"
#include "platform/network/public/mojom/websocket.h"
#include "platform/network/services/cors/cors_context.h"
#include "platform/network/services/transfer_context.h"
#include "platform/network/url/origin.h"
#include "platform/network/websocket/websocket_factory.h"

namespace net {
class HostResolver;
}  // namespace net

namespace network::mojom {

// Makes the proxy resolvers of one context. No script engine runs PAC
// scripts here, so it holds nothing yet; each context gets its own.
struct ProxyResolverFactory {};

// Where a persistent network context keeps its files.
struct NetworkContextFilePaths {
  // The context's network data folder.
  base::FilePath data_directory;
  // Where earlier builds kept the same files: the storage path itself.
  base::FilePath unsandboxed_data_path;
  // Move the files below from `unsandboxed_data_path` into
  // `data_directory` when the context is made.
  bool trigger_migration = false;
  base::FilePath http_cache_directory;
  // Where shared dictionaries are kept; empty: in memory.
  base::FilePath shared_dictionary_directory;
  // Relative to either folder.
  base::FilePath cookie_database_name;
  base::FilePath trust_token_database_name;
  base::FilePath reporting_and_nel_store_database_name;
  base::FilePath transport_security_persister_file_name;
};
// How a context's cookie manager starts; the defaults here.
struct CookieManagerParams {
  bool block_third_party_cookies = false;
  bool allow_file_scheme_cookies = false;
};
using CookieManagerParamsPtr = std::unique_ptr<CookieManagerParams>;

// What a network context is made with; its embedder fills it.
struct NetworkContextParams {
  NetworkContextParams();
  ~NetworkContextParams();

  std::string user_agent;
  // Empty: none is sent.
  std::string accept_language;
  bool http_cache_enabled = true;
  // 0: the network service picks.
  int32_t http_cache_max_size = 0;
  // Empty for a context kept in memory.
  base::FilePath storage_path;
  // Null: the defaults.
  CookieManagerParamsPtr cookie_manager_params;
  // Cookie values on disk encrypted; session cookies restored and kept.
  bool enable_encrypted_cookies = false;
  bool restore_old_session_cookies = false;
  bool persist_session_cookies = false;
  // Null: the defaults.
  SSLConfigPtr initial_ssl_config;
  // Invalid: the context hears of no later TLS settings.
  mojo::PendingReceiver<SSLConfigClient> ssl_config_client_receiver;
  // Content encodings offered and decoded, and whether referrers are sent.
  bool enable_brotli = false;
  bool enable_zstd = false;
  bool enable_referrers = false;
  // Null when nobody gave one.
  std::shared_ptr<ProxyResolverFactory> proxy_resolver_factory;
  bool has_cert_verifier_params = false;
  // Unset: the system's settings.
  std::optional<net::ProxyConfig> initial_proxy_config;
  // Unset for a context kept in memory.
  std::optional<NetworkContextFilePaths> file_paths;
  // Where a source origin's loads reach other origins without CORS.
  std::vector<CorsOriginAccessPatterns> cors_origin_access_list;
};
using NetworkContextParamsPtr = std::unique_ptr<NetworkContextParams>;

// What a loader factory was made with, as its context records it: the
// pipes only by whether they were given.
struct URLLoaderFactoryParamsRecord {
  int32_t process_id = -1;
  bool is_trusted = false;
  bool disable_opaque_response_blocking = false;
  bool is_web_security_disabled = false;
  bool has_header_client = false;
  bool has_url_loader_network_observer = false;
};

// The network state of one storage partition: its loader factories, its
// cookie store and its TLS settings. http and https loads go to the network
// through libcurl on the network thread; their answers reach the requesters
// over their pipes. Lives on the sequence that made it.
class NetworkContext : public SSLConfigClient, public HostResolver {
 public:
  explicit NetworkContext(NetworkContextParamsPtr params);
  NetworkContext(const NetworkContext&) = delete;
  NetworkContext& operator=(const NetworkContext&) = delete;
  ~NetworkContext() override;

  // Binds `receiver` to a factory for loads on behalf of
  // `params->process_id`; the factory lives while any pipe to it does, and
  // may outlive the context.
  void CreateURLLoaderFactory(mojo::PendingReceiver<URLLoaderFactory> receiver,
                              URLLoaderFactoryParamsPtr params);
  // A resolver over `receiver`'s pipe, with the context's configuration
  // when `has_config` is false: its resolutions are the context's own
  // `ResolveHost`. Recorded; served until either side goes.
  void CreateHostResolver(bool has_config,
                          mojo::ScopedMessagePipeHandle receiver);
  // Resolves `host` with the context's resolver (host mapping rules from
  // the process's host-rules switch) and answers `client` once.
  void ResolveHost(const std::string& host,
                   uint16_t port,
                   ResolveHostParametersPtr parameters,
                   mojo::PendingRemote<ResolveHostClient> client) override;
  // Answers `client` with the proxies the context's configuration picks
  // for `url`; a mandatory PAC script, which no engine here runs, fails
  // with ERR_MANDATORY_PROXY_CONFIGURATION_FAILED and no information.
  void LookUpProxyForURL(const GURL& url,
                         mojo::PendingRemote<ProxyLookupClient> client);
  // Opens a WebSocket handshake for `url` with the context's proxies, the
  // host rules and TLS rules; the authentication handler and the header
  // client may be invalid.
  void CreateWebSocket(
      const GURL& url,
      const url::Origin& origin,
      std::vector<HttpHeader> additional_headers,
      mojo::PendingRemote<WebSocketHandshakeClient> handshake_client,
      mojo::PendingRemote<WebSocketAuthenticationHandler> auth_handler,
      mojo::PendingRemote<TrustedHeaderClient> header_client);
  // Null before the first WebSocket.
  network::WebSocketFactory* websocket_factory() {
    return websocket_factory_.get();
  }
  // The proxy settings from now on.
  void UpdateProxyConfig(const net::ProxyConfig& config);
  // What later loads send, unless a request says otherwise.
  void SetUserAgent(const std::string& user_agent);
  void SetAcceptLanguage(const std::string& accept_language);
  // Forgets the resolved hosts, of lookups and of loads; `done` runs in a
  // later task, once both are forgotten.
  void ClearHostCache(base::OnceClosure done);
  // Forgets the answers to authentication challenges; `done` in a later
  // task.
  void ClearHttpAuthCache(base::OnceClosure done);
  // Bytes the HTTP cache holds; answered in a later task.
  using ComputeHttpCacheSizeCallback =
      base::OnceCallback<void(bool is_upper_bound, int64_t size_or_error)>;
  void ComputeHttpCacheSize(ComputeHttpCacheSizeCallback callback);
  // Drops the responses the HTTP cache holds, those whose URL `filter`
  // says yes to when it is given; `done` in a later task.
  void ClearHttpCache(net::HttpCache::UrlMatcher filter,
                      base::OnceClosure done);
  // The compression dictionaries kept from responses, by isolation key;
  // each answer comes in a later task.
  using SharedDictionaryUsageCallback = base::OnceCallback<void(
      const std::vector<net::SharedDictionaryStore::Usage>&)>;
  void GetSharedDictionaryUsageInfo(SharedDictionaryUsageCallback callback);
  using SharedDictionaryInfoCallback = base::OnceCallback<void(
      const std::vector<net::SharedDictionaryStore::Info>&)>;
  void GetSharedDictionaryInfo(const net::SharedDictionaryIsolationKey& key,
                               SharedDictionaryInfoCallback callback);
  // Drops the dictionaries whose response time falls in [begin, end) and,
  // with `filter`, whose URL it says yes to.
  void ClearSharedDictionaryCache(base::Time begin,
                                  base::Time end,
                                  net::SharedDictionaryStore::UrlMatcher filter,
                                  base::OnceClosure done);
  void ClearSharedDictionaryCacheForIsolationKey(
      const net::SharedDictionaryIsolationKey& key,
      base::OnceClosure done);
  // The conditions the loads of the throttling profile `profile` meet from
  // now on; none: no throttling. Each session has its own profile and
  // context here, so they act on the context's loads.
  void SetNetworkConditions(
      const base::UnguessableToken& profile,
      const std::optional<network::TransferContext::Conditions>& conditions);
  // Later loads open new connections; idle ones close now, busy ones when
  // their loads end. `done` runs in a later task.
  void CloseAllConnections(base::OnceClosure done);
  // Opens `count` TCP connections to `url`'s host and port (by the host
  // rules) that its next transfers take; a URL a proxy serves gets none.
  void PreconnectSockets(uint32_t count, const GURL& url);
  // A new log of the context's network events, which its transfers report
  // to once it starts; it replaces an earlier one.
  scoped_refptr<network::NetLogExporter> CreateNetLogExporter();
  // Reads the proxy settings again; `done` runs in a later task, once every
  // update sent before has applied.
  void ReloadProxyConfig(base::OnceClosure done);
  // Strict secure DNS: names fail rather than go out in clear text.
  void SetSecureDnsOnly(bool secure_only);
  bool secure_dns_only() const { return secure_dns_only_; }
  // The authentication schemes ("basic", "digest", "ntlm", "negotiate")
  // a challenge may use from now on; all four until told.
  void SetAllowedAuthSchemes(const std::vector<std::string>& schemes);
  // What the context's transfers share: the certificates let through
  // despite an error and the client-certificate answers, among others.
  network::TransferContext* transfer_context() const {
    return transfer_context_.get();
  }
  const net::ProxyConfig& proxy_config() const { return proxy_config_; }

  // The host resolvers made so far: whether each had a configuration.
  const std::vector<bool>& host_resolver_configs() const {
    return host_resolver_configs_;
  }

  CookieManager* cookie_manager() { return &cookie_manager_; }
  // The cookies the context's loads send and set.
  net::CookieStore* cookie_store() const { return cookie_store_.get(); }
  const SSLConfig& ssl_config() const { return ssl_config_; }
  const NetworkContextParams& params() const { return *params_; }
  // The access list and preflight answers its CORS loads share.
  network::cors::CorsContext* cors_context() const {
    return cors_context_.get();
  }
  // The parameters of every factory made so far, oldest first.
  const std::vector<URLLoaderFactoryParamsRecord>& factory_params() const {
    return factory_params_;
  }

  base::WeakPtr<NetworkContext> GetWeakPtr() {
    return weak_factory_.GetWeakPtr();
  }

  // Server certificates are judged by `client` from now on, told the
  // network service's own verdict; an unbound one leaves them to the
  // network service. While a client judges, every load shakes hands on a
  // connection of its own, without resuming a TLS session.
  void SetCertVerifierClient(mojo::PendingRemote<CertVerifierClient> client);

  // SSLConfigClient:
  void OnSSLConfigUpdated(SSLConfigPtr config) override;

 private:
  void VerifyWithClient(const network::TransferContext::Verification& request,
                        network::TransferContext::VerifyReply reply);

  THREAD_CHECKER(thread_checker_);
  NetworkContextParamsPtr params_;
  SSLConfig ssl_config_;
  scoped_refptr<net::CookieStore> cookie_store_;
  CookieManager cookie_manager_;
  std::vector<URLLoaderFactoryParamsRecord> factory_params_;
  std::vector<bool> host_resolver_configs_;
  mojo::ReceiverSet<HostResolver> host_resolvers_;
  net::ProxyConfig proxy_config_;
  bool secure_dns_only_ = false;
  std::unique_ptr<net::HostResolver> host_resolver_;
  // Clients waiting for an answer; dropped with the context, which their
  // owners hear as a closed pipe.
  std::map<uint64_t, std::unique_ptr<mojo::Remote<ResolveHostClient>>>
      resolve_clients_;
  std::map<uint64_t, std::unique_ptr<mojo::Remote<ProxyLookupClient>>>
      proxy_clients_;
  uint64_t next_client_id_ = 1;
  // The loader factories made here that are still bound: each owns itself
  // while its pipes stay open, and goes with the context otherwise, as it
  // would with the service's process.
  std::set<URLLoaderFactory*> url_loader_factories_;
  std::unique_ptr<network::WebSocketFactory> websocket_factory_;
  scoped_refptr<network::TransferContext> transfer_context_;
  scoped_refptr<net::HttpCache> http_cache_;
  scoped_refptr<net::SharedDictionaryStore> shared_dictionary_store_;
  scoped_refptr<network::cors::CorsContext> cors_context_;
  mojo::Remote<CertVerifierClient> cert_verifier_client_;
  base::WeakPtrFactory<NetworkContext> weak_factory_{this};
  mojo::Receiver<SSLConfigClient> ssl_config_client_receiver_{this};
};

}  // namespace network::mojom

#endif  // PLATFORM_NETWORK_PUBLIC_MOJOM_NETWORK_CONTEXT_H_
