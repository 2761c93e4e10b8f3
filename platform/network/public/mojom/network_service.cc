#include "platform/network/public/mojom/network_service.h"

#include <utility>

namespace network::mojom {

HttpAuthDynamicParams::HttpAuthDynamicParams() = default;
HttpAuthDynamicParams::HttpAuthDynamicParams(const HttpAuthDynamicParams&) =
    default;
HttpAuthDynamicParams::~HttpAuthDynamicParams() = default;

NetworkService::NetworkService() = default;

NetworkService::~NetworkService() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
}

void NetworkService::SetUpHttpAuth(HttpAuthStaticParamsPtr /*params*/) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  ++http_auth_setups_;
}

void NetworkService::ConfigureHttpAuthPrefs(HttpAuthDynamicParamsPtr params) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  http_auth_dynamic_params_ = std::move(params);
  for (const std::unique_ptr<NetworkContext>& context : contexts_) {
    context->SetAllowedAuthSchemes(http_auth_dynamic_params_->allowed_schemes);
  }
}

base::WeakPtr<NetworkContext> NetworkService::CreateNetworkContext(
    NetworkContextParamsPtr params) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  contexts_.push_back(std::make_unique<NetworkContext>(std::move(params)));
  if (http_auth_dynamic_params_) {
    contexts_.back()->SetAllowedAuthSchemes(
        http_auth_dynamic_params_->allowed_schemes);
  }
  return contexts_.back()->GetWeakPtr();
}

void NetworkService::ConfigureStubHostResolver(
    bool insecure_dns_client_enabled,
    bool happy_eyeballs_v3_enabled,
    SecureDnsMode secure_dns_mode,
    const DnsOverHttpsConfig& dns_over_https,
    bool additional_dns_types_enabled) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  stub_resolver_config_ = StubResolverConfig{
      insecure_dns_client_enabled, happy_eyeballs_v3_enabled, secure_dns_mode,
      dns_over_https, additional_dns_types_enabled};
}

void NetworkService::SetEncryptionKey(const std::string& key) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // The key itself never goes into a journal or a log.
  encryption_key_ = key;
}

}  // namespace network::mojom
