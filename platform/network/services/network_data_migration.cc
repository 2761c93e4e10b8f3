/*
 * Creates the data folder, then moves the named files over from the old path one at a time. A zero
 * result can mean failure or simply nothing to move.
 */
#include "platform/network/services/network_data_migration.h"

#include "platform/base/files/file_path.h"
#include "platform/base/files/file_util.h"
#include "platform/network/public/mojom/network_context.h"

namespace network {

size_t MigrateNetworkData(const mojom::NetworkContextFilePaths& paths) {
  // The folder is made even when no migration is asked for.
  if (paths.data_directory.empty() ||
      !base::CreateDirectory(paths.data_directory)) {
    return 0;
  }
  if (!paths.trigger_migration || paths.unsandboxed_data_path.empty() ||
      paths.unsandboxed_data_path == paths.data_directory) {
    return 0;
  }
  size_t moved = 0;
  for (const base::FilePath* name :
       {&paths.cookie_database_name, &paths.trust_token_database_name,
        &paths.reporting_and_nel_store_database_name,
        &paths.transport_security_persister_file_name}) {
    if (name->empty()) {
      continue;
    }
    const base::FilePath from = paths.unsandboxed_data_path.Append(*name);
    const base::FilePath to = paths.data_directory.Append(*name);
    // A failed move is not counted and does not stop the remaining files.
    if (base::PathExists(from) && !base::PathExists(to) &&
        base::Move(from, to)) {
      ++moved;
    }
  }
  return moved;
}

}  // namespace network
