#ifndef PLATFORM_NETWORK_SERVICES_NETWORK_DATA_MIGRATION_H_
#define PLATFORM_NETWORK_SERVICES_NETWORK_DATA_MIGRATION_H_

#include <cstddef>

namespace network::mojom {
struct NetworkContextFilePaths;
}

namespace network {

// Makes the context's data folder and, when `paths` asks for it, moves
// each of its files that still lies in the unsandboxed data path into it.
// A file the data folder already holds stays where it is on both sides, so
// nothing newer is overwritten. Answers how many files moved. Blocks.
size_t MigrateNetworkData(const mojom::NetworkContextFilePaths& paths);

}  // namespace network

#endif  // PLATFORM_NETWORK_SERVICES_NETWORK_DATA_MIGRATION_H_
