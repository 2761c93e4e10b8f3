/*
 * Makes and keeps the network context and loader factory that the process uses for its own
 * requests, and configures the network service they come from. Both are made on first use: asking
 * for the factory asks for the context, which asks for the service, whose configuration creates
 * the context. Proxy and resolver settings are kept in members, so a context or service configured
 * later starts from the current ones. The shared ref-counted factory is a front that forwards each
 * request to the manager.
 */
#include "src/browser/system_network_manager.h"

#include <utility>

#include "platform/base/check.h"
#include "platform/base/command_line.h"
#include "platform/base/environment.h"
#include "platform/base/feature_list.h"
#include "platform/base/functional/bind.h"
#include "platform/base/prefs/pref_registry_simple.h"
#include "platform/base/prefs/pref_service.h"
#include "platform/base/prefs/proxy_config_dictionary.h"
#include "platform/content/public/browser/browser_process.h"
#include "platform/content/public/browser/content_browser_client.h"
#include "platform/content/public/browser/network_service_instance.h"
#include "platform/content/public/common/content_client.h"
#include "platform/network/net/base/features.h"
#include "platform/network/public/mojom/network_service.h"
#include "platform/os_crypt/os_crypt.h"
#include "src/browser/browser_names.h"
#include "src/common/build_flags.h"

namespace vireo {
namespace {

// Set by the constructor and cleared by the destructor, so it is null whenever no manager lives.
SystemNetworkManager* g_instance = nullptr;

net::ProxyConfig ReadProxyConfig(PrefService* local_state) {
  std::unique_ptr<base::Environment> environment = base::Environment::Create();
  const base::Value* value =
      local_state ? &local_state->GetValue(proxy_config::prefs::kProxy)
                  : nullptr;
  // A preference that is absent or not a dictionary falls back to the environment, as does a null
  // `local_state`.
  if (!value || !value->is_dict()) {
    return net::ProxyConfig::FromEnvironment(environment.get());
  }
  return net::ProxyConfig::FromPrefDictionary(value->GetDict(),
                                              environment.get());
}

}  // namespace

SystemUrlLoaderFactory::SystemUrlLoaderFactory(SystemNetworkManager* manager)
    : manager_(manager) {}

SystemUrlLoaderFactory::~SystemUrlLoaderFactory() = default;

void SystemUrlLoaderFactory::CreateLoaderAndStart(
    mojo::PendingReceiver<network::mojom::URLLoader> loader,
    int32_t request_id,
    uint32_t options,
    const network::ResourceRequest& request,
    mojo::PendingRemote<network::mojom::URLLoaderClient> client,
    int32_t traffic_annotation) {
  // Without a manager the request is dropped: both pipe ends are destroyed on return, with no
  // completion sent.
  if (!manager_) {
    return;
  }
  // Asks the manager anew for each request, so a factory replaced after a lost connection is
  // picked up by the next one.
  manager_->GetUrlLoaderFactory()->CreateLoaderAndStart(
      std::move(loader), request_id, options, request, std::move(client),
      traffic_annotation);
}

SystemNetworkManager::SystemNetworkManager(PrefService* local_state)
    : local_state_(local_state),
      proxy_config_(ReadProxyConfig(local_state)),
      shared_url_loader_factory_(
          base::MakeRefCounted<SystemUrlLoaderFactory>(this)) {
  // A second manager alive at the same time ends the process here.
  CHECK(!g_instance);
  g_instance = this;
  if (local_state_) {
    // base::Unretained keeps nothing alive, so the subscription must not outlast the manager; as a
    // member it goes with it.
    local_state_subscription_ = local_state_->AddChangeObserver(
        base::BindRepeating(&SystemNetworkManager::OnLocalStateChanged,
                            base::Unretained(this)));
  }
}

SystemNetworkManager::~SystemNetworkManager() {
  // Holders of a reference can outlive the manager, so the shared factory is cut off before the
  // objects it forwards to go away.
  shared_url_loader_factory_->Shutdown();
  url_loader_factory_.reset();
  g_instance = nullptr;
}

// static
SystemNetworkManager* SystemNetworkManager::GetInstance() {
  return g_instance;
}

network::mojom::NetworkContext* SystemNetworkManager::GetNetworkContext() {
  if (!context_) {
    // Making the service runs the browser client's hook, which configures
    // it and makes the context again.
    network::mojom::NetworkService* service = content::GetNetworkService();
    if (!context_) {
      // No browser client took the hook (a bare embedder, tests).
      ConfigureNetworkService(service);
    }
  }
  return context_.get();
}

network::mojom::URLLoaderFactory* SystemNetworkManager::GetUrlLoaderFactory() {
  network::mojom::NetworkContext* context = GetNetworkContext();
  // The kept factory is reused only if its pipe still works and it was made by the current
  // context. A factory of a replaced context is made anew even while still connected.
  if (url_loader_factory_.is_bound() && url_loader_factory_.is_connected() &&
      factory_context_.get() == context) {
    return url_loader_factory_.get();
  }
  auto params = std::make_unique<network::mojom::URLLoaderFactoryParams>();
  params->process_id = 0;
  params->disable_opaque_response_blocking = true;
  // A remote must be unbound before it can take a new pipe.
  url_loader_factory_.reset();
  context->CreateURLLoaderFactory(
      url_loader_factory_.BindNewPipeAndPassReceiver(), std::move(params));
  // Remembered so that the next call can notice a replaced context.
  factory_context_ = context_;
  return url_loader_factory_.get();
}

void SystemNetworkManager::OnLocalStateChanged(const std::string& path) {
  if (path != proxy_config::prefs::kProxy) {
    return;
  }
  // The kept copy is refreshed even when there is no context to tell.
  proxy_config_ = ReadProxyConfig(local_state_);
  // A context made later starts from the new settings.
  if (context_) {
    context_->UpdateProxyConfig(proxy_config_);
  }
}

scoped_refptr<SystemUrlLoaderFactory>
SystemNetworkManager::GetSharedUrlLoaderFactory() {
  return shared_url_loader_factory_;
}

void SystemNetworkManager::ConfigureNetworkService(
    network::mojom::NetworkService* service) {
  // Can run again for a new service, so everything the service needs is sent in full each time.
  service->SetUpHttpAuth(
      std::make_unique<network::mojom::HttpAuthStaticParams>());

  const base::CommandLine& command_line =
      *base::CommandLine::ForCurrentProcess();
  auto auth = std::make_unique<network::mojom::HttpAuthDynamicParams>();
  auth->server_allowlist =
      command_line.GetSwitchValueASCII(switches::kAuthServerAllowlist);
  auth->delegate_allowlist = command_line.GetSwitchValueASCII(
      switches::kAuthNegotiateDelegateAllowlist);
  auth->enable_negotiate_port =
      command_line.HasSwitch(switches::kEnableAuthNegotiatePort);
  // On unless the switch is present, the reverse of the port switch above.
  auth->ntlm_v2_enabled = !command_line.HasSwitch(switches::kDisableNtlmV2);
  auth->allowed_schemes = {kBasicAuthScheme, "digest", "ntlm", "negotiate"};
  service->ConfigureHttpAuthPrefs(std::move(auth));

  // The old factory belongs to the context about to be replaced; the next request makes one on the
  // new context.
  url_loader_factory_.reset();
  context_ = service->CreateNetworkContext(CreateNetworkContextParams());

  // Settings given earlier through ConfigureStubHostResolver win over the feature defaults and are
  // sent again to a new service.
  if (stub_resolver_config_) {
    const network::mojom::StubResolverConfig& config = *stub_resolver_config_;
    service->ConfigureStubHostResolver(
        config.insecure_dns_client_enabled, config.happy_eyeballs_v3_enabled,
        config.secure_dns_mode, config.dns_over_https_config,
        config.additional_dns_types_enabled);
  } else {
    service->ConfigureStubHostResolver(
        base::FeatureList::IsEnabled(net::features::kAsyncDns),
        base::FeatureList::IsEnabled(net::features::kHappyEyeballsV3),
        network::mojom::SecureDnsMode::kOff,
        network::mojom::DnsOverHttpsConfig(),
        /*additional_dns_types_enabled=*/true);
  }

  // A service in another process does not share this process's encryption state, so the key has to
  // be sent. If no key can be had, none is set.
  if (content::IsOutOfProcessNetworkService() && BuildFlagEncryptsCookies()) {
    std::string key;
    if (os_crypt::GetRawEncryptionKey(&key)) {
      service->SetEncryptionKey(key);
    }
  }
}

void SystemNetworkManager::ConfigureStubHostResolver(
    const network::mojom::StubResolverConfig& config) {
  // Stored before the service is asked for: that call may create the service and run
  // ConfigureNetworkService, which then already finds the new settings.
  stub_resolver_config_ = config;
  content::GetNetworkService()->ConfigureStubHostResolver(
      config.insecure_dns_client_enabled, config.happy_eyeballs_v3_enabled,
      config.secure_dns_mode, config.dns_over_https_config,
      config.additional_dns_types_enabled);
}

network::mojom::NetworkContextParamsPtr
SystemNetworkManager::CreateNetworkContextParams() {
  network::mojom::NetworkContextParamsPtr params =
      CreateDefaultNetworkContextParams();
  content::ContentClient* client = content::GetContentClient();
  // With no content client or browser client, the user agent keeps the default of the params.
  if (client && client->browser()) {
    params->user_agent = client->browser()->GetUserAgent();
  }
  params->http_cache_enabled = false;
  params->initial_ssl_config = std::make_unique<network::mojom::SSLConfig>();
  // TLS 1.2 is the lowest version accepted; servers offering only older ones cannot be reached
  // through this context.
  params->initial_ssl_config->version_min = network::mojom::SSLVersion::kTLS12;
  params->initial_proxy_config = proxy_config_;
  return params;
}

// static
network::mojom::NetworkContextParamsPtr
SystemNetworkManager::CreateDefaultNetworkContextParams() {
  auto params = std::make_unique<network::mojom::NetworkContextParams>();
  ApplyDefaultNetworkContextParams(params.get());
  // Set here and not in ApplyDefaultNetworkContextParams, so a caller that applies the defaults to
  // its own params decides about this flag itself.
  params->has_cert_verifier_params = true;
  return params;
}

// static
void SystemNetworkManager::ApplyDefaultNetworkContextParams(
    network::mojom::NetworkContextParams* params) {
  params->enable_brotli = true;
  params->enable_zstd = true;
  params->enable_referrers = true;
  // A resolver factory of its own for every context.
  params->proxy_resolver_factory =
      std::make_shared<network::mojom::ProxyResolverFactory>();
}

// static
void SystemNetworkManager::RegisterPrefs(PrefRegistrySimple* registry) {
  registry->RegisterBooleanPref(kNetworkDataMigrationPref, false);
}

// static
bool SystemNetworkManager::ReadPolicyFlag() {
  PrefService* local_state =
      g_browser_process ? g_browser_process->local_state() : nullptr;
  // A registered default does not count as a set path, so the false from RegisterPrefs does not
  // hide the feature's default. With the preference unset and the feature enabled by default, the
  // result is true.
  if (local_state && local_state->HasPrefPath(kNetworkDataMigrationPref)) {
    return local_state->GetBoolean(kNetworkDataMigrationPref);
  }
  // Reads the built-in default state and not the FeatureList, so run-time feature overrides have
  // no effect on it.
  return net::features::kNetworkDataInDataDirectory.default_state ==
         base::FEATURE_ENABLED_BY_DEFAULT;
}

}  // namespace vireo
