#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_NETWORK_SERVICE_INSTANCE_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_NETWORK_SERVICE_INSTANCE_H_

#include <memory>

namespace net {
class NetworkChangeNotifier;
}  // namespace net

namespace network::mojom {
class NetworkService;
}  // namespace network::mojom

namespace content {

// The network service, made when missing; making it runs the browser
// client's `OnNetworkServiceCreated` first. UI thread.
network::mojom::NetworkService* GetNetworkService();
// Whether the service runs in a process of its own. It never does here;
// tests may say otherwise.
bool IsOutOfProcessNetworkService();

void SetNetworkServiceOutOfProcessForTesting(bool out_of_process);
// Ends the service as a crash would: its contexts go, and the next
// `GetNetworkService` makes a new one.
void CrashNetworkServiceForTesting();
// Ends the service without a replacement being asked for (shutdown).
void ShutDownNetworkService();
// The browser's network-change notifier, from the machine's interfaces and
// their netlink reports, which the network thread reads. Started before
// the browser's stages (unless the process has one) and stopped after
// them; it outlives crashes of the service.
void StartNetworkChangeNotifier();
void StopNetworkChangeNotifier();
// Hands the started notifier to the caller; null when none was started or
// it was given away.
std::unique_ptr<net::NetworkChangeNotifier>
TakeNetworkChangeNotifierForTesting();

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_NETWORK_SERVICE_INSTANCE_H_
