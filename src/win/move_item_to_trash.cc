#include "src/win/move_item_to_trash.h"

#include "platform/base/check.h"
#include "src/bridge/node_helpers_names.h"

namespace vireo {

bool MoveItemToTrash(const base::FilePath& item, std::string* error) {
  CHECK(error);
  // TODO: move `item` with the shell's file operation once the Windows
  // integration provides it.
  (void)item;
  *error = std::string(kNotAvailableYetText);
  return false;
}

}  // namespace vireo
