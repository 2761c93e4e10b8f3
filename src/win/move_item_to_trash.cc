/*
 * Moves a file or directory to the recycle bin through the shell's IFileOperation, directly or as
 * a thread pool task with a reply. One delete is queued together with a progress sink and then
 * performed. The sink vetoes a delete that would be permanent, and the abort query afterwards
 * turns such a veto into a failure. Each failing step sets its own error text.
 */
#include "src/win/move_item_to_trash.h"

#include <atomic>
#include <new>
#include <utility>

#include "platform/base/check.h"
#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/task/thread_pool.h"
#include "platform/base/win/scoped_com_initializer.h"
#include "platform/win/file_operation.h"
#include "platform/win/shell.h"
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

// Lets an item go only to the recycle bin: an item the shell could only
// delete for good aborts the operation instead. Reference-counted; any
// thread.
class TrashProgressSink : public IFileOperationProgressSink {
 public:
  TrashProgressSink() = default;

  // The out pointer is cleared before the id is checked, so a refused request leaves null there. A
  // granted one adds a reference that the asker must release.
  HRESULT QueryInterface(InterfaceId id, void** object) override {
    if (!object) {
      return E_INVALIDARG;
    }
    *object = nullptr;
    if (id != InterfaceId::kUnknown &&
        id != InterfaceId::kFileOperationProgressSink) {
      return E_NOINTERFACE;
    }
    *object = this;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++count_; }
  ULONG Release() override {
    // The decremented value is kept in a local, because the object may be gone by the time it is
    // returned.
    const ULONG count = --count_;
    if (count == 0) {
      delete this;
    }
    return count;
  }
  HRESULT PreDeleteItem(DWORD flags, IShellItem* /*item*/) override {
    // Without this flag the shell would delete the item for good; E_ABORT stops that.
    return (flags & TSF_DELETE_RECYCLE_IF_POSSIBLE) ? S_OK : E_ABORT;
  }
  HRESULT StartOperations() override { return E_NOTIMPL; }
  HRESULT FinishOperations(HRESULT /*result*/) override { return E_NOTIMPL; }

 private:
  ~TrashProgressSink() override = default;

  // Starts at zero, so the creator must call AddRef before passing the object on, or the first
  // AddRef and Release pair would delete it.
  std::atomic<ULONG> count_{0};
};

}  // namespace

bool MoveItemToTrash(const base::FilePath& item, std::string* error) {
  CHECK(error);
  base::win::ScopedCOMInitializer com;
  IFileOperation* operation = nullptr;
  if (!com.Succeeded() || FAILED(CreateFileOperation(&operation))) {
    return Fail(win_names::kTrashCreateFailed, error);
  }
  // Declared after `com`, so on every return the operation is released before COM is
  // uninitialized.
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
  auto* sink = new (std::nothrow) TrashProgressSink();
  if (!sink) {
    shell_item->Release();
    return Fail(win_names::kTrashSinkFailed, error);
  }
  // Holds the sink during DeleteItem; the Release below gives up this reference, and the operation
  // holds its own for as long as it needs the sink.
  sink->AddRef();
  const HRESULT queued = operation->DeleteItem(shell_item, sink);
  // Both local references are dropped before the result is checked, so failure and success release
  // alike.
  shell_item->Release();
  sink->Release();
  if (FAILED(queued)) {
    return Fail(win_names::kTrashQueueFailed, error);
  }
  if (FAILED(operation->PerformOperations())) {
    return Fail(win_names::kTrashPerformFailed, error);
  }
  // PerformOperations can succeed although an item was aborted, so success needs this second
  // question as well.
  BOOL aborted = FALSE;
  if (FAILED(operation->GetAnyOperationsAborted(&aborted))) {
    return Fail(win_names::kTrashAbortedQueryFailed, error);
  }
  if (aborted) {
    return Fail(win_names::kTrashAborted, error);
  }
  return true;
}

int Beep() {
  return MessageBeep(MB_OK);
}

// The path is moved into the task and the result is returned by value, so the two sequences share
// no data.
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
