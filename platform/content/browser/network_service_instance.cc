/*
 * Holds the process's single network service and its network change notifier in two slots. The
 * service is made on demand by GetNetworkService, while the notifier needs an explicit start.
 */
#include "platform/content/public/browser/network_service_instance.h"

#include <memory>
#include <utility>

#include "platform/base/no_destructor.h"
#include "platform/content/public/browser/content_browser_client.h"
#include "platform/content/public/common/content_client.h"
#include "platform/network/net/base/network_change_notifier.h"
#include "platform/network/public/mojom/network_service.h"

namespace content {
namespace {

std::unique_ptr<network::mojom::NetworkService>& Instance() {
  static base::NoDestructor<std::unique_ptr<network::mojom::NetworkService>>
      instance;
  return *instance;
}

std::unique_ptr<net::NetworkChangeNotifier>& Notifier() {
  static base::NoDestructor<std::unique_ptr<net::NetworkChangeNotifier>>
      notifier;
  return *notifier;
}

bool g_out_of_process_for_testing = false;

}  // namespace

network::mojom::NetworkService* GetNetworkService() {
  std::unique_ptr<network::mojom::NetworkService>& instance = Instance();
  if (!instance) {
    // Stored before the client is told, so a client that calls GetNetworkService from its hook
    // gets this instance instead of making another. Without a client the service is still created,
    // and no later call announces it.
    instance = std::make_unique<network::mojom::NetworkService>();
    ContentClient* client = GetContentClient();
    if (client && client->browser()) {
      client->browser()->OnNetworkServiceCreated(instance.get());
    }
  }
  return instance.get();
}

bool IsOutOfProcessNetworkService() {
  return g_out_of_process_for_testing;
}

void SetNetworkServiceOutOfProcessForTesting(bool out_of_process) {
  g_out_of_process_for_testing = out_of_process;
}

void CrashNetworkServiceForTesting() {
  // Pointers handed out earlier dangle from here. The next GetNetworkService builds a new service
  // and tells the client again.
  Instance().reset();
}

void ShutDownNetworkService() {
  Instance().reset();
}

void StartNetworkChangeNotifier() {
  // A repeated start keeps the existing notifier.
  if (!Notifier()) {
    Notifier() = net::NetworkChangeNotifier::CreateIfNeeded();
  }
}

void StopNetworkChangeNotifier() {
  Notifier().reset();
}

std::unique_ptr<net::NetworkChangeNotifier>
TakeNetworkChangeNotifierForTesting() {
  // The move leaves the slot null, so the caller owns the notifier and a later start can make a
  // new one.
  return std::move(Notifier());
}

}  // namespace content
