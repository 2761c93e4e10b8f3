#ifndef SRC_WIN_MOVE_ITEM_TO_TRASH_H_
#define SRC_WIN_MOVE_ITEM_TO_TRASH_H_

#include <string>

#include "platform/base/files/file_path.h"
#include "platform/base/functional/callback.h"

namespace vireo {

// Moves the file or directory `item` to the recycle bin. Blocks; call on the
// thread pool. On failure returns false and sets `error` to a text for
// script.
bool MoveItemToTrash(const base::FilePath& item, std::string* error);

// The system beep; `MessageBeep`'s result.
int Beep();

// Result of a blocking operation run on the thread pool: success, or
// failure with a text for script.
struct BlockingTaskResult {
  bool success = false;
  std::string error;
};
using BlockingTaskReply = base::OnceCallback<void(BlockingTaskResult)>;

// Moves `item` to the recycle bin on the thread pool (as a task that may
// block) and runs `reply` on the calling sequence with the result. If the
// calling sequence is gone, the reply and the result are dropped unrun.
// Needs a thread pool and a current default sequenced task runner.
void PostBlockingTaskAndReply(base::FilePath item, BlockingTaskReply reply);

}  // namespace vireo

#endif  // SRC_WIN_MOVE_ITEM_TO_TRASH_H_
