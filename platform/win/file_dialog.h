#ifndef PLATFORM_WIN_FILE_DIALOG_H_
#define PLATFORM_WIN_FILE_DIALOG_H_

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/file_operation.h"
#include "platform/win/windows_types.h"

// The shell's common item dialogs for opening and saving files. Nothing is
// shown: each dialog records every setter and its owner, and `Show` takes
// the next scripted answer (see the controls below), waiting for one while
// none is queued; it fails at once when nobody can answer (see
// dialog_host.h). Creating a dialog needs a thread that joined a COM
// apartment (CO_E_NOTINITIALIZED otherwise).

// FILEOPENDIALOGOPTIONS.
inline constexpr DWORD FOS_OVERWRITEPROMPT = 0x2;
inline constexpr DWORD FOS_PICKFOLDERS = 0x20;
inline constexpr DWORD FOS_FORCEFILESYSTEM = 0x40;
inline constexpr DWORD FOS_ALLOWMULTISELECT = 0x200;
inline constexpr DWORD FOS_PATHMUSTEXIST = 0x800;
inline constexpr DWORD FOS_FILEMUSTEXIST = 0x1000;
inline constexpr DWORD FOS_CREATEPROMPT = 0x2000;
inline constexpr DWORD FOS_DONTADDTORECENT = 0x2000000;
inline constexpr DWORD FOS_FORCESHOWHIDDEN = 0x10000000;

// What `Show` answers when the user cancels.
inline constexpr HRESULT HRESULT_CANCELLED = static_cast<HRESULT>(0x800704C7);

struct COMDLG_FILTERSPEC {
  LPCWSTR pszName;
  LPCWSTR pszSpec;
};

class IShellItemArray {
 public:
  explicit IShellItemArray(std::vector<IShellItem*> items);
  IShellItemArray(const IShellItemArray&) = delete;
  IShellItemArray& operator=(const IShellItemArray&) = delete;

  HRESULT GetCount(DWORD* count);
  // A new reference the caller releases.
  HRESULT GetItemAt(DWORD index, IShellItem** item);
  ULONG Release();

 private:
  ~IShellItemArray();

  std::vector<IShellItem*> items_;  // Owned.
};

namespace win {

// Everything one dialog was told, in the shell's terms.
struct FileDialogRecord {
  enum class Kind { kOpen, kSave };
  Kind kind = Kind::kOpen;
  DWORD options = 0;
  std::optional<std::u16string> file_name;
  std::optional<std::u16string> title;
  std::optional<std::u16string> ok_button_label;
  // (name, pattern) of each spec, copied.
  std::optional<std::vector<std::pair<std::u16string, std::u16string>>>
      file_types;
  std::optional<UINT> file_type_index;
  std::optional<std::u16string> default_extension;
  std::optional<std::u16string> folder;
  // Set when shown.
  bool shown = false;
  HWND owner = nullptr;
  std::thread::id thread;
};

// The next answer of a dialog's `Show`.
struct FileDialogAnswer {
  enum class Kind { kChoose, kCancel, kFail };
  Kind kind = Kind::kCancel;
  std::vector<std::u16string> paths;  // kChoose: the chosen items.
  bool virtual_items = false;         // kChoose: items without a path.
  HRESULT failure = E_FAIL;           // kFail: what `Show` returns.
};

}  // namespace win

class IFileDialog {
 public:
  IFileDialog(const IFileDialog&) = delete;
  IFileDialog& operator=(const IFileDialog&) = delete;

  HRESULT SetOptions(DWORD options);
  HRESULT SetFileName(LPCWSTR name);
  HRESULT SetTitle(LPCWSTR title);
  HRESULT SetOkButtonLabel(LPCWSTR label);
  HRESULT SetFileTypes(UINT count, const COMDLG_FILTERSPEC* specs);
  // One-based.
  HRESULT SetFileTypeIndex(UINT index);
  HRESULT SetDefaultExtension(LPCWSTR extension);
  HRESULT SetFolder(IShellItem* folder);
  // Modal to `owner` (disabled while shown); S_OK when the user chose,
  // HRESULT_CANCELLED when cancelled, `win::kDialogNotShown` when nobody
  // can answer, the scripted failure otherwise.
  HRESULT Show(HWND owner);
  // The first chosen item.
  HRESULT GetResult(IShellItem** item);
  ULONG Release();

 protected:
  explicit IFileDialog(win::FileDialogRecord::Kind kind);
  virtual ~IFileDialog();

  win::FileDialogRecord record_;
  std::optional<win::FileDialogAnswer> answer_;
};

class IFileOpenDialog : public IFileDialog {
 public:
  IFileOpenDialog() : IFileDialog(win::FileDialogRecord::Kind::kOpen) {}
  // Every chosen item.
  HRESULT GetResults(IShellItemArray** items);
};

class IFileSaveDialog : public IFileDialog {
 public:
  IFileSaveDialog() : IFileDialog(win::FileDialogRecord::Kind::kSave) {}
};

// Stand for the creation of the dialog classes' objects (CLSCTX_ALL).
HRESULT CreateFileOpenDialog(IFileOpenDialog** dialog);
HRESULT CreateFileSaveDialog(IFileSaveDialog** dialog);

namespace win {

#if defined(VIREO_TESTING)
void QueueFileDialogAnswerForTesting(FileDialogAnswer answer);
// Every dialog released so far, oldest first.
std::vector<FileDialogRecord> FileDialogRecordsForTesting();
// Forgets the answers and records.
void ResetFileDialogsForTesting();
#endif

}  // namespace win

#endif  // PLATFORM_WIN_FILE_DIALOG_H_
