/*
 * Plays the shell's open and save dialogs by recording what each one is told and answering from a
 * script. The setters fill `record_`, `Show` opens a dialog window and blocks until an answer is
 * queued, and a chosen answer is kept for the result getters, which build new items from it.
 * `Release` files the record and deletes the dialog. The answer queue and the filed records are
 * process-wide and are touched only under the dialog host's lock.
 */
#include "platform/win/file_dialog.h"

#include <deque>
#include <utility>

#include "platform/base/no_destructor.h"
#include "platform/base/win/com_apartment.h"
#include "platform/win/dialog_host.h"
#include "platform/win/shell_link.h"

namespace {

// Guarded by the dialog host's lock (`win::ChangeDialogState`).
struct FileDialogState {
  std::deque<win::FileDialogAnswer> answers;
  std::vector<win::FileDialogRecord> records;
};

FileDialogState& State() {
  static base::NoDestructor<FileDialogState> state;
  return *state;
}

bool InApartment() {
  return base::win::GetComApartmentTypeForCurrentThread() !=
         base::win::ComApartmentType::kNone;
}

// Null becomes an empty string, so a setter called with null still leaves its field set, unlike
// one that was not called.
std::u16string Copy(LPCWSTR text) {
  return text ? std::u16string(text) : std::u16string();
}

// The caller owns the new item, and `index` must be within the answer's paths.
IShellItem* MakeItem(const win::FileDialogAnswer& answer, size_t index) {
  return new IShellItem(answer.paths[index],
                        answer.virtual_items ? IShellItem::Kind::kVirtual
                                             : IShellItem::Kind::kFileSystem);
}

}  // namespace

IShellItemArray::IShellItemArray(std::vector<IShellItem*> items)
    : items_(std::move(items)) {}

IShellItemArray::~IShellItemArray() {
  for (IShellItem* item : items_) {
    item->Release();
  }
}

HRESULT IShellItemArray::GetCount(DWORD* count) {
  if (!count) {
    return E_INVALIDARG;
  }
  *count = static_cast<DWORD>(items_.size());
  return S_OK;
}

HRESULT IShellItemArray::GetItemAt(DWORD index, IShellItem** item) {
  // Hands out a fresh item below rather than the array's own, so the caller's item outlives the
  // array and each side releases its own.
  if (!item || index >= items_.size()) {
    return E_INVALIDARG;
  }
  *item = new IShellItem(items_[index]->path(), items_[index]->kind());
  return S_OK;
}

// There is no reference count: one call destroys the array and the items it owns.
ULONG IShellItemArray::Release() {
  delete this;
  return 0;
}

IFileDialog::IFileDialog(win::FileDialogRecord::Kind kind) {
  record_.kind = kind;
}

IFileDialog::~IFileDialog() = default;

HRESULT IFileDialog::SetOptions(DWORD options) {
  record_.options = options;
  return S_OK;
}

HRESULT IFileDialog::SetFileName(LPCWSTR name) {
  record_.file_name = Copy(name);
  return S_OK;
}

HRESULT IFileDialog::SetTitle(LPCWSTR title) {
  record_.title = Copy(title);
  return S_OK;
}

HRESULT IFileDialog::SetOkButtonLabel(LPCWSTR label) {
  record_.ok_button_label = Copy(label);
  return S_OK;
}

HRESULT IFileDialog::SetFileTypes(UINT count, const COMDLG_FILTERSPEC* specs) {
  if (count && !specs) {
    return E_INVALIDARG;
  }
  // Starts a new list, so a second call replaces the first, and a count of 0 records an empty list
  // rather than none.
  record_.file_types.emplace();
  for (UINT i = 0; i < count; ++i) {
    record_.file_types->emplace_back(Copy(specs[i].pszName),
                                     Copy(specs[i].pszSpec));
  }
  return S_OK;
}

HRESULT IFileDialog::SetFileTypeIndex(UINT index) {
  record_.file_type_index = index;
  return S_OK;
}

HRESULT IFileDialog::SetDefaultExtension(LPCWSTR extension) {
  record_.default_extension = Copy(extension);
  return S_OK;
}

HRESULT IFileDialog::SetFolder(IShellItem* folder) {
  if (!folder) {
    return E_INVALIDARG;
  }
  // The record keeps the path, not the item, so the caller may release `folder` afterwards.
  record_.folder = folder->path();
  return S_OK;
}

HRESULT IFileDialog::Show(HWND owner) {
  // Recorded before the check below, so a dialog that fails because nobody can answer still shows
  // up as shown, with its owner and thread.
  record_.shown = true;
  record_.owner = owner;
  record_.thread = std::this_thread::get_id();
  if (!win::CanShowDialogs()) {
    return win::kDialogNotShown;
  }
  HWND window = win::CreateDialogWindow(owner);
  std::optional<win::FileDialogAnswer> answer;
  // The check runs under the host's lock, so two waiting dialogs cannot take the same answer. The
  // returned bool is not needed: if the dialogs are ended first, `answer` stays empty.
  win::WaitForDialogChange([&] {
    std::deque<win::FileDialogAnswer>& answers = State().answers;
    if (answers.empty()) {
      return false;
    }
    answer = std::move(answers.front());
    answers.pop_front();
    return true;
  });
  // Destroyed before the answer is examined, so the owner is freed on each of the return paths
  // below.
  win::DestroyDialogWindow(window);
  // No answer means the dialogs were ended, which counts as a cancel.
  if (!answer || answer->kind == win::FileDialogAnswer::Kind::kCancel) {
    return HRESULT_CANCELLED;
  }
  if (answer->kind == win::FileDialogAnswer::Kind::kFail) {
    return answer->failure;
  }
  // Only a choice is kept; a cancel or a failure returns earlier and leaves `answer_` as it was.
  answer_ = std::move(answer);
  return S_OK;
}

HRESULT IFileDialog::GetResult(IShellItem** item) {
  if (!item) {
    return E_INVALIDARG;
  }
  *item = nullptr;
  // A choice with no paths fails here, whereas `GetResults` turns it into an empty array.
  if (!answer_ || answer_->paths.empty()) {
    return E_FAIL;
  }
  *item = MakeItem(*answer_, 0);
  return S_OK;
}

ULONG IFileDialog::Release() {
  // The record is moved out before the delete below destroys it, so records are filed in the order
  // of release, not of creation or showing.
  win::ChangeDialogState(
      [&] { State().records.push_back(std::move(record_)); });
  delete this;
  return 0;
}

HRESULT IFileOpenDialog::GetResults(IShellItemArray** items) {
  if (!items) {
    return E_INVALIDARG;
  }
  *items = nullptr;
  if (!answer_) {
    return E_FAIL;
  }
  std::vector<IShellItem*> chosen;
  for (size_t i = 0; i < answer_->paths.size(); ++i) {
    // These items pass to the array made below, which releases them when it is destroyed.
    chosen.push_back(MakeItem(*answer_, i));
  }
  *items = new IShellItemArray(std::move(chosen));
  return S_OK;
}

HRESULT CreateFileOpenDialog(IFileOpenDialog** dialog) {
  if (!dialog) {
    return E_INVALIDARG;
  }
  *dialog = nullptr;
  // The out pointer is already null by this point, so a caller outside an apartment does not keep
  // a stale one.
  if (!InApartment()) {
    return win::CO_E_NOTINITIALIZED;
  }
  *dialog = new IFileOpenDialog();
  return S_OK;
}

HRESULT CreateFileSaveDialog(IFileSaveDialog** dialog) {
  if (!dialog) {
    return E_INVALIDARG;
  }
  *dialog = nullptr;
  if (!InApartment()) {
    return win::CO_E_NOTINITIALIZED;
  }
  *dialog = new IFileSaveDialog();
  return S_OK;
}

namespace win {

#if defined(VIREO_TESTING)
void QueueFileDialogAnswerForTesting(FileDialogAnswer answer) {
  // Going through the host also wakes a `Show` that is already waiting, which then takes the
  // answer.
  ChangeDialogState([&] { State().answers.push_back(std::move(answer)); });
}

std::vector<FileDialogRecord> FileDialogRecordsForTesting() {
  std::vector<FileDialogRecord> records;
  // Copies the records under the lock, so the caller can read them while other threads release
  // dialogs.
  ChangeDialogState([&] { records = State().records; });
  return records;
}

void ResetFileDialogsForTesting() {
  ChangeDialogState([] {
    State().answers.clear();
    State().records.clear();
  });
}
#endif

}  // namespace win
