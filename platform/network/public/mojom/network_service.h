#ifndef PLATFORM_NETWORK_PUBLIC_MOJOM_NETWORK_SERVICE_H_
#define PLATFORM_NETWORK_PUBLIC_MOJOM_NETWORK_SERVICE_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/memory/weak_ptr.h"
#include "platform/base/threading/thread_checker.h"
#include "platform/network/public/mojom/network_context.h"

namespace network::mojom {

// Authentication settings fixed for the service's life.
struct HttpAuthStaticParams {};
using HttpAuthStaticParamsPtr = std::unique_ptr<HttpAuthStaticParams>;

// Authentication settings that may change.
struct HttpAuthDynamicParams {
  HttpAuthDynamicParams();
  HttpAuthDynamicParams(const HttpAuthDynamicParams&);
  ~HttpAuthDynamicParams();

  std::string server_allowlist;
  std::string delegate_allowlist;
  bool enable_negotiate_port = false;
  bool ntlm_v2_enabled = true;
  // Lower-case scheme names; transfers offer only these.
  std::vector<std::string> allowed_schemes;
};
using HttpAuthDynamicParamsPtr = std::unique_ptr<HttpAuthDynamicParams>;

enum class SecureDnsMode : int32_t { kOff = 0, kAutomatic = 1, kSecure = 2 };

// The secure-DNS servers, as their URI templates.
struct DnsOverHttpsConfig {
  std::vector<std::string> servers;
};

// The engine's secure DNS where nobody configured it: off, with no servers.
inline constexpr SecureDnsMode kDefaultSecureDnsMode = SecureDnsMode::kOff;
std::vector<std::string> DefaultDnsOverHttpsTemplates();

// How the stub resolver was last configured.
struct StubResolverConfig {
  bool insecure_dns_client_enabled = false;
  bool happy_eyeballs_v3_enabled = false;
  SecureDnsMode secure_dns_mode = SecureDnsMode::kOff;
  DnsOverHttpsConfig dns_over_https_config;
  bool additional_dns_types_enabled = false;
};

// The network service: its contexts and the settings they share. Runs in
// the browser process here; it owns the contexts it makes, which end with
// it. UI thread.
class NetworkService {
 public:
  NetworkService();
  NetworkService(const NetworkService&) = delete;
  NetworkService& operator=(const NetworkService&) = delete;
  ~NetworkService();

  void SetUpHttpAuth(HttpAuthStaticParamsPtr params);
  void ConfigureHttpAuthPrefs(HttpAuthDynamicParamsPtr params);
  // A context owned by the service; the handle turns null when the
  // service goes (a crash, for its users).
  base::WeakPtr<NetworkContext> CreateNetworkContext(
      NetworkContextParamsPtr params);
  // Applies to every context, present and later (strict secure DNS fails
  // names), and is journalled.
  void ConfigureStubHostResolver(bool insecure_dns_client_enabled,
                                 bool happy_eyeballs_v3_enabled,
                                 SecureDnsMode secure_dns_mode,
                                 const DnsOverHttpsConfig& dns_over_https,
                                 bool additional_dns_types_enabled);
  // The raw key cookies are encrypted with.
  void SetEncryptionKey(const std::string& key);

  // What was asked of the service, for tests and the journal.
  int http_auth_setups() const { return http_auth_setups_; }
  const HttpAuthDynamicParams* http_auth_dynamic_params() const {
    return http_auth_dynamic_params_.get();
  }
  const std::optional<StubResolverConfig>& stub_resolver_config() const {
    return stub_resolver_config_;
  }
  const std::optional<std::string>& encryption_key() const {
    return encryption_key_;
  }
  const std::vector<std::unique_ptr<NetworkContext>>& contexts() const {
    return contexts_;
  }

 private:
  THREAD_CHECKER(thread_checker_);
  int http_auth_setups_ = 0;
  HttpAuthDynamicParamsPtr http_auth_dynamic_params_;
  std::optional<StubResolverConfig> stub_resolver_config_;
  std::optional<std::string> encryption_key_;
  std::vector<std::unique_ptr<NetworkContext>> contexts_;
};

}  // namespace network::mojom

#endif  // PLATFORM_NETWORK_PUBLIC_MOJOM_NETWORK_SERVICE_H_
