#ifndef SRC_WIN_MOVE_ITEM_TO_TRASH_H_
#define SRC_WIN_MOVE_ITEM_TO_TRASH_H_

#include <string>

#include "platform/base/files/file_path.h"

namespace vireo {

// Moves the file or directory `item` to the recycle bin. Blocks; call on the
// thread pool. On failure returns false and sets `error` to a text for
// script.
bool MoveItemToTrash(const base::FilePath& item, std::string* error);

}  // namespace vireo

#endif  // SRC_WIN_MOVE_ITEM_TO_TRASH_H_
