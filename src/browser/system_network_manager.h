#ifndef SRC_BROWSER_SYSTEM_NETWORK_MANAGER_H_
#define SRC_BROWSER_SYSTEM_NETWORK_MANAGER_H_

#include <memory>
#include <optional>
#include <string>

#include "platform/base/callback_list.h"
#include "platform/base/memory/ref_counted.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/mojo/bindings/remote.h"
#include "platform/network/net/proxy_resolution/proxy_config.h"
#include "platform/network/public/mojom/network_context.h"
#include "platform/network/public/mojom/network_service.h"
#include "platform/network/public/mojom/url_loader.h"

class PrefRegistrySimple;
class PrefService;

namespace vireo {

class SystemNetworkManager;

// Loads for no browser context, through the system network context while
// the manager lives; afterwards its loads are dropped (their pipes close).
class SystemUrlLoaderFactory
    : public base::RefCountedThreadSafe<SystemUrlLoaderFactory> {
 public:
  explicit SystemUrlLoaderFactory(SystemNetworkManager* manager);
  SystemUrlLoaderFactory(const SystemUrlLoaderFactory&) = delete;
  SystemUrlLoaderFactory& operator=(const SystemUrlLoaderFactory&) = delete;

  void CreateLoaderAndStart(
      mojo::PendingReceiver<network::mojom::URLLoader> loader,
      int32_t request_id,
      uint32_t options,
      const network::ResourceRequest& request,
      mojo::PendingRemote<network::mojom::URLLoaderClient> client,
      int32_t traffic_annotation);
  void Shutdown() { manager_ = nullptr; }

 private:
  friend class base::RefCountedThreadSafe<SystemUrlLoaderFactory>;
  ~SystemUrlLoaderFactory();

  SystemNetworkManager* manager_;
};

// The browser's own network state outside any session: the system network
// context and the settings every context shares, and the configuration of
// the network service each time it is made. Owned by the browser-process
// object from the thread-creation stage to the end of the main loop. Lives
// on the UI thread.
class SystemNetworkManager {
 public:
  // `local_state` (may be null) gives the proxy settings; each change of
  // them is sent on to the system network context.
  explicit SystemNetworkManager(PrefService* local_state);
  SystemNetworkManager(const SystemNetworkManager&) = delete;
  SystemNetworkManager& operator=(const SystemNetworkManager&) = delete;
  ~SystemNetworkManager();

  // Null while no manager lives.
  static SystemNetworkManager* GetInstance();

  // The system network context; asks for the network service again when
  // the context went with a crashed one.
  network::mojom::NetworkContext* GetNetworkContext();
  // One factory on it for the browser process, made again after a crash.
  network::mojom::URLLoaderFactory* GetUrlLoaderFactory();
  scoped_refptr<SystemUrlLoaderFactory> GetSharedUrlLoaderFactory();

  // The browser client's hook: runs each time the network service is made.
  void ConfigureNetworkService(network::mojom::NetworkService* service);
  // The application's resolver settings: sent to the service now and to
  // every service made after it (one that replaces a crashed one).
  void ConfigureStubHostResolver(
      const network::mojom::StubResolverConfig& config);

  network::mojom::NetworkContextParamsPtr CreateNetworkContextParams();
  static network::mojom::NetworkContextParamsPtr
  CreateDefaultNetworkContextParams();
  static void ApplyDefaultNetworkContextParams(
      network::mojom::NetworkContextParams* params);

  // Registers the local-state preference `ReadPolicyFlag` reads.
  static void RegisterPrefs(PrefRegistrySimple* registry);
  // Whether persistent contexts move their network files into their data
  // folder: the local state's setting when it has one, else the engine's
  // default.
  static bool ReadPolicyFlag();

 private:
  void OnLocalStateChanged(const std::string& path);

  PrefService* const local_state_;
  // The proxy settings of the local state.
  net::ProxyConfig proxy_config_;
  base::CallbackListSubscription local_state_subscription_;
  // The application's last resolver settings; the defaults while none.
  std::optional<network::mojom::StubResolverConfig> stub_resolver_config_;
  base::WeakPtr<network::mojom::NetworkContext> context_;
  mojo::Remote<network::mojom::URLLoaderFactory> url_loader_factory_;
  // The context the factory was made on.
  base::WeakPtr<network::mojom::NetworkContext> factory_context_;
  scoped_refptr<SystemUrlLoaderFactory> shared_url_loader_factory_;
};

}  // namespace vireo

#endif  // SRC_BROWSER_SYSTEM_NETWORK_MANAGER_H_
