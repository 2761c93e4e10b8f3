/*
 * Owns the network contexts and the settings they share. A change to the HTTP authentication or
 * resolver settings is stored first and then applied to the contexts already made, while
 * CreateNetworkContext applies the stored settings to a new one. Configuring and creating may
 * therefore come in either order. Calls must stay on the thread the checker is bound to, and each
 * setter leaves a line in the platform journal.
 */
#include "platform/network/public/mojom/network_service.h"

#include <string>
#include <utility>

#include "platform/base/platform_journal.h"
#include "platform/base/strings/string_util.h"

namespace network::mojom {

namespace {

const char* SecureDnsModeName(SecureDnsMode mode) {
  switch (mode) {
    case SecureDnsMode::kOff:
      return "off";
    case SecureDnsMode::kAutomatic:
      return "automatic";
    case SecureDnsMode::kSecure:
      return "secure";
  }
  // Reached just for a number outside the enumerators, such as 3 cast to the type, so the caller
  // still gets printable text.
  return "?";
}

const char* BoolText(bool value) {
  return value ? "true" : "false";
}

}  // namespace

std::vector<std::string> DefaultDnsOverHttpsTemplates() {
  return {};
}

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
  base::PlatformJournal::Record("network.SetUpHttpAuth()");
  ++http_auth_setups_;
}

void NetworkService::ConfigureHttpAuthPrefs(HttpAuthDynamicParamsPtr params) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // Replaces the earlier settings whole, which ends any pointer http_auth_dynamic_params() gave
  // out. The new ones must not be null, since the loop below dereferences them at once.
  http_auth_dynamic_params_ = std::move(params);
  std::string schemes;
  for (const std::string& scheme : http_auth_dynamic_params_->allowed_schemes) {
    schemes += (schemes.empty() ? "" : ",") + scheme;
  }
  base::PlatformJournal::Record(
      "network.ConfigureHttpAuthPrefs(" + schemes + " ntlm_v2=" +
      (http_auth_dynamic_params_->ntlm_v2_enabled ? "1" : "0") + ")");
  for (const std::unique_ptr<NetworkContext>& context : contexts_) {
    context->SetAllowedAuthSchemes(http_auth_dynamic_params_->allowed_schemes);
  }
}

base::WeakPtr<NetworkContext> NetworkService::CreateNetworkContext(
    NetworkContextParamsPtr params) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // The journal line is built before params is moved into the context, as it reads from it.
  // Without an initial TLS config the minimum shows as 1.2.
  base::PlatformJournal::Record(
      "network.CreateNetworkContext(user_agent=" + params->user_agent +
      " cache=" + (params->http_cache_enabled ? "1" : "0") + " tls_min=" +
      (params->initial_ssl_config &&
               params->initial_ssl_config->version_min == SSLVersion::kTLS13
           ? "1.3"
           : "1.2") +
      ")");
  contexts_.push_back(std::make_unique<NetworkContext>(std::move(params)));
  if (stub_resolver_config_) {
    contexts_.back()->SetSecureDnsOnly(stub_resolver_config_->secure_dns_mode ==
                                       SecureDnsMode::kSecure);
  }
  if (http_auth_dynamic_params_) {
    contexts_.back()->SetAllowedAuthSchemes(
        http_auth_dynamic_params_->allowed_schemes);
  }
  // The vector holds pointers, so its growth moves no context and handles given out earlier stay
  // good.
  return contexts_.back()->GetWeakPtr();
}

void NetworkService::ConfigureStubHostResolver(
    bool insecure_dns_client_enabled,
    bool happy_eyeballs_v3_enabled,
    SecureDnsMode secure_dns_mode,
    const DnsOverHttpsConfig& dns_over_https,
    bool additional_dns_types_enabled) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // The values are matched to the struct's fields by position; two of the flags swapped would
  // still compile.
  stub_resolver_config_ = StubResolverConfig{
      insecure_dns_client_enabled, happy_eyeballs_v3_enabled, secure_dns_mode,
      dns_over_https, additional_dns_types_enabled};
  for (const std::unique_ptr<NetworkContext>& context : contexts_) {
    // Automatic counts as not strict, so a change from kSecure to kAutomatic lifts the restriction
    // on existing contexts.
    context->SetSecureDnsOnly(secure_dns_mode == SecureDnsMode::kSecure);
  }
  base::PlatformJournal::Record(
      std::string("network.ConfigureStubHostResolver(") +
      BoolText(insecure_dns_client_enabled) + ", " +
      BoolText(happy_eyeballs_v3_enabled) + ", " +
      SecureDnsModeName(secure_dns_mode) + ", [" +
      base::JoinString(dns_over_https.servers, " ") + "], " +
      BoolText(additional_dns_types_enabled) + ")");
}

void NetworkService::SetEncryptionKey(const std::string& key) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // The key itself never goes into a journal or a log.
  base::PlatformJournal::Record("network.SetEncryptionKey()");
  encryption_key_ = key;
}

}  // namespace network::mojom
