/*
 * Carries out the shell's delete-to-recycle-bin with plain host file calls. A caller turns a path
 * into an item, creates an operation, sets its flags, queues the item and performs; the queued
 * path is then mapped to a host path and renamed into its drive's bin folder. A sink, when one was
 * given, is asked just before the move and can stop it. One-shot globals let a test fail a chosen
 * step, abort a run or withhold recycling, and the call that meets one clears it.
 */
#include "platform/win/file_operation.h"

#include <stdio.h>
#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <optional>

#include "platform/base/platform_journal.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/win/app_user_model_id.h"
#include "platform/win/last_error.h"
#include "platform/win/windows_path.h"

namespace {

std::atomic<bool> g_abort_next{false};
std::atomic<bool> g_unrecyclable_next{false};
// The failing step plus one; 0 for none.
std::atomic<int> g_failing_step{0};

// Tests and disarms in one atomic step, so an armed failure fires once. With kDeleteItem (2) armed
// the global holds 3: StepFails(1) expects 2 and leaves it alone, StepFails(2) swaps the 3 for 0
// and returns true.
bool StepFails(int step) {
  int expected = step + 1;
  return g_failing_step.compare_exchange_strong(expected, 0);
}

// Must keep the order of win::FileOperationStep, whose values are stored as plain ints and
// compared with these.
enum Step { kCreate, kSetFlags, kDeleteItem, kPerform, kAbortedQuery };

bool Exists(const std::string& path) {
  struct stat info;
  // lstat does not follow links, so a dangling link counts as existing and Recycle will not pick
  // its name.
  return lstat(path.c_str(), &info) == 0;
}

// Moves `host` into the recycle folder of `drive_root`.
bool Recycle(const std::string& host, const std::string& drive_root) {
  const std::string bin = drive_root + "/$Recycle.Bin";
  // A failing mkdir is accepted when the name is already there, as it is after an earlier delete
  // on the same drive.
  if (mkdir(bin.c_str(), 0700) != 0 && !Exists(bin)) {
    return false;
  }
  const std::string name = host.substr(host.rfind('/') + 1);
  std::string target = bin + "/" + name;
  // rename would silently replace a file of the same name, so the first free one is sought:
  // "a.txt", then "a.txt.1", then "a.txt.2".
  for (int n = 1; Exists(target); ++n) {
    target = bin + "/" + name + "." + std::to_string(n);
  }
  // rename works within one file system only; across a mount it fails and the item stays in place.
  return rename(host.c_str(), target.c_str()) == 0;
}

}  // namespace

HRESULT SHCreateItemFromParsingName(LPCWSTR path,
                                    void* /*bind_context*/,
                                    IShellItem** item) {
  if (!path || !item) {
    return E_INVALIDARG;
  }
  *item = nullptr;
  // An absolute path of this machine names its file as it is; a Windows
  // path goes through the drive map.
  struct stat info;
  const bool exists = path[0] == u'/'
                          ? stat(base::UTF16ToUTF8(path).c_str(), &info) == 0
                          : win::PathExists(path);
  if (!exists) {
    return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  }
  *item = new IShellItem(path);
  return S_OK;
}

HRESULT IShellItem::GetDisplayName(DWORD form, LPWSTR* name) {
  if (!name) {
    return E_INVALIDARG;
  }
  *name = nullptr;
  if (form != SIGDN_FILESYSPATH || kind_ == Kind::kVirtual) {
    return E_INVALIDARG;
  }
  // In bytes, with room for the terminator that c_str() supplies.
  const size_t bytes = (path_.size() + 1) * sizeof(WCHAR);
  *name = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
  if (!*name) {
    return E_OUTOFMEMORY;
  }
  std::memcpy(*name, path_.c_str(), bytes);
  return S_OK;
}

HRESULT IFileOperation::SetOperationFlags(DWORD flags) {
  if (StepFails(kSetFlags)) {
    return E_FAIL;
  }
  flags_ = flags;
  return S_OK;
}

HRESULT IFileOperation::DeleteItem(IShellItem* item,
                                   IFileOperationProgressSink* sink) {
  // An empty `queued_` means that nothing is queued, so one operation holds one item at a time.
  if (!item || !queued_.empty()) {
    return E_INVALIDARG;
  }
  if (StepFails(kDeleteItem)) {
    return E_FAIL;
  }
  // Copies the path, so the caller may release the item straight after this call.
  queued_ = item->path();
  if (sink) {
    sink->AddRef();
    sink_ = sink;
  }
  return S_OK;
}

// S_OK does not prove that anything moved: an aborted run returns it too, and only
// GetAnyOperationsAborted tells the two apart. The queue is emptied on success alone, so after a
// failure or an abort the item is still queued and DeleteItem refuses another.
HRESULT IFileOperation::PerformOperations() {
  if (queued_.empty()) {
    return E_FAIL;
  }
  // Recorded ahead of every check below, so failed and aborted runs are journalled as well.
  base::PlatformJournal::Record("shell.FileOperation.Delete(" +
                                base::UTF16ToUTF8(queued_) + ", " +
                                std::to_string(flags_) + ")");
  if (StepFails(kPerform)) {
    return E_FAIL;
  }
  if (g_abort_next.exchange(false)) {
    aborted_ = true;
    return S_OK;
  }
  // Flags of 0 tell the sink that the item cannot be recycled. If the sink agrees even so, the run
  // ends in E_NOTIMPL below.
  const DWORD ask =
      g_unrecyclable_next.exchange(false) ? 0 : TSF_DELETE_RECYCLE_IF_POSSIBLE;
  if (sink_) {
    IShellItem* item = new IShellItem(queued_);
    const HRESULT answer = sink_->PreDeleteItem(ask, item);
    // This deletes the item at once, so the sink must not keep the pointer beyond its call.
    item->Release();
    if (FAILED(answer)) {
      // The item stays where it is.
      aborted_ = true;
      return S_OK;
    }
  }
  if (!ask) {
    return E_NOTIMPL;
  }
  if (!(flags_ & FOFX_RECYCLEONDELETE)) {
    return E_NOTIMPL;
  }
  std::optional<std::string> host = win::HostPathFor(queued_);
  // The first three characters are the drive's root, as "C:\" in "C:\dir\a.txt". An item whose
  // host path equals the root's is the drive itself and is refused.
  std::optional<std::string> root = win::HostPathFor(queued_.substr(0, 3));
  if (!host || !root || *host == *root) {
    return HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
  }
  if (!Recycle(*host, *root)) {
    return HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
  }
  queued_.clear();
  return S_OK;
}

HRESULT IFileOperation::GetAnyOperationsAborted(BOOL* aborted) {
  if (!aborted) {
    return E_INVALIDARG;
  }
  if (StepFails(kAbortedQuery)) {
    return E_FAIL;
  }
  *aborted = aborted_ ? TRUE : FALSE;
  return S_OK;
}

ULONG IFileOperation::Release() {
  if (sink_) {
    sink_->Release();
  }
  delete this;
  return 0;
}

HRESULT CreateFileOperation(IFileOperation** operation) {
  if (!operation) {
    return E_INVALIDARG;
  }
  *operation = nullptr;
  // The output is nulled before this can fail, so a failed creation never leaves an old pointer
  // behind.
  if (StepFails(kCreate)) {
    return E_FAIL;
  }
  *operation = new IFileOperation();
  return S_OK;
}

namespace win {

#if defined(VIREO_TESTING)
void AbortNextFileOperationForTesting() {
  g_abort_next = true;
}

void MakeNextItemUnrecyclableForTesting() {
  g_unrecyclable_next = true;
}

void FailNextFileOperationStepForTesting(FileOperationStep step) {
  g_failing_step = static_cast<int>(step) + 1;
}
#endif

}  // namespace win
