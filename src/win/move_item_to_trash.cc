#include "src/win/move_item_to_trash.h"

#include <utility>

#include "platform/base/check.h"
#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/task/thread_pool.h"
#include "platform/base/win/scoped_com_initializer.h"
#include "platform/win/file_operation.h"
#include "src/win/win_names.h"

namespace vireo {
namespace {

// No user interface, elevation prompt allowed, recycle on delete, undo
// record.
constexpr DWORD kRecycleFlags = FOF_NO_UI_FLAGS | FOFX_SHOWELEVATIONPROMPT |
                                FOFX_RECYCLEONDELETE | FOFX_ADDUNDORECORD;
static_assert(kRecycleFlags == 0x200C0614);

bool Fail(std::string_view text, std::string* error) {
  *error = std::string(text);
  return false;
}

}  // namespace

bool MoveItemToTrash(const base::FilePath& item, std::string* error) {
  CHECK(error);
  base::win::ScopedCOMInitializer com;
  IFileOperation* operation = nullptr;
  if (!com.Succeeded() || FAILED(CreateFileOperation(&operation))) {
    return Fail(win_names::kTrashCreateFailed, error);
  }
  struct Releaser {
    IFileOperation* operation;
    ~Releaser() { operation->Release(); }
  } releaser{operation};
  if (FAILED(operation->SetOperationFlags(kRecycleFlags))) {
    return Fail(win_names::kTrashFlagsFailed, error);
  }
  IShellItem* shell_item = nullptr;
  if (FAILED(SHCreateItemFromParsingName(item.AsUTF16Unsafe().c_str(), nullptr,
                                         &shell_item))) {
    return Fail(win_names::kTrashParseFailed, error);
  }
  const HRESULT queued = operation->DeleteItem(shell_item, nullptr);
  shell_item->Release();
  if (FAILED(queued)) {
    return Fail(win_names::kTrashQueueFailed, error);
  }
  if (FAILED(operation->PerformOperations())) {
    return Fail(win_names::kTrashPerformFailed, error);
  }
  BOOL aborted = FALSE;
  if (FAILED(operation->GetAnyOperationsAborted(&aborted)) || aborted) {
    return Fail(win_names::kTrashAborted, error);
  }
  return true;
}

void PostBlockingTaskAndReply(base::FilePath item, BlockingTaskReply reply) {
  base::ThreadPool::PostTaskAndReplyWithResult(
      FROM_HERE, {base::MayBlock()},
      base::BindOnce(
          [](const base::FilePath& path) {
            BlockingTaskResult result;
            result.success = MoveItemToTrash(path, &result.error);
            return result;
          },
          std::move(item)),
      std::move(reply));
}

}  // namespace vireo
