#include "src/browser/system_network_manager.h"

#include <utility>

#include "platform/network/public/mojom/network_context.h"

namespace vireo {

SystemNetworkManager::SystemNetworkManager()
    : context_(std::make_unique<network::mojom::NetworkContext>(
          std::make_unique<network::mojom::NetworkContextParams>())) {}

SystemNetworkManager::~SystemNetworkManager() = default;

}  // namespace vireo
