#ifndef SRC_BROWSER_SYSTEM_NETWORK_MANAGER_H_
#define SRC_BROWSER_SYSTEM_NETWORK_MANAGER_H_

#include <memory>

namespace network::mojom {
class NetworkContext;
}  // namespace network::mojom

namespace vireo {

// The browser's own network state outside any session: the system network
// context, kept in memory, on which loads for the browser and its utility
// children are made. Owned by the browser-process object from the
// thread-creation stage to the end of the main loop. Lives on the UI thread.
class SystemNetworkManager {
 public:
  SystemNetworkManager();
  SystemNetworkManager(const SystemNetworkManager&) = delete;
  SystemNetworkManager& operator=(const SystemNetworkManager&) = delete;
  ~SystemNetworkManager();

  network::mojom::NetworkContext* GetContext() { return context_.get(); }

 private:
  std::unique_ptr<network::mojom::NetworkContext> context_;
};

}  // namespace vireo

#endif  // SRC_BROWSER_SYSTEM_NETWORK_MANAGER_H_
