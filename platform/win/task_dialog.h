#ifndef PLATFORM_WIN_TASK_DIALOG_H_
#define PLATFORM_WIN_TASK_DIALOG_H_

#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/win/window_world.h"
#include "platform/win/windows_types.h"

// The system's task dialog. Nothing is shown: `TaskDialogIndirect` copies
// the whole configuration into the journal, makes a dialog window (see
// dialog_host.h) on the calling thread, tells the callback TDN_CREATED
// (unless a control holds creation back), then waits for a scripted
// outcome or a WM_CLOSE posted to its window, tells the callback
// TDN_DESTROYED and returns. The owner is disabled while the dialog is
// open. A dialog nobody can answer (see dialog_host.h) is only journaled
// and fails. Any thread.

using TASKDIALOG_FLAGS = DWORD;
using TASKDIALOG_COMMON_BUTTON_FLAGS = DWORD;
using PFTASKDIALOGCALLBACK = HRESULT (*)(HWND dialog,
                                         UINT notification,
                                         WPARAM wparam,
                                         LPARAM lparam,
                                         LONG_PTR data);

inline constexpr TASKDIALOG_FLAGS TDF_USE_HICON_MAIN = 0x2;
inline constexpr TASKDIALOG_FLAGS TDF_ALLOW_DIALOG_CANCELLATION = 0x8;
inline constexpr TASKDIALOG_FLAGS TDF_USE_COMMAND_LINKS = 0x10;
inline constexpr TASKDIALOG_FLAGS TDF_VERIFICATION_FLAG_CHECKED = 0x100;
inline constexpr TASKDIALOG_FLAGS TDF_POSITION_RELATIVE_TO_WINDOW = 0x1000;
inline constexpr TASKDIALOG_FLAGS TDF_SIZE_TO_CONTENT = 0x1000000;

inline constexpr TASKDIALOG_COMMON_BUTTON_FLAGS TDCBF_OK_BUTTON = 0x1;
inline constexpr TASKDIALOG_COMMON_BUTTON_FLAGS TDCBF_YES_BUTTON = 0x2;
inline constexpr TASKDIALOG_COMMON_BUTTON_FLAGS TDCBF_NO_BUTTON = 0x4;
inline constexpr TASKDIALOG_COMMON_BUTTON_FLAGS TDCBF_CANCEL_BUTTON = 0x8;
inline constexpr TASKDIALOG_COMMON_BUTTON_FLAGS TDCBF_RETRY_BUTTON = 0x10;
inline constexpr TASKDIALOG_COMMON_BUTTON_FLAGS TDCBF_CLOSE_BUTTON = 0x20;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDRETRY = 4;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;
inline constexpr int IDCLOSE = 8;

inline constexpr UINT TDN_CREATED = 0;
inline constexpr UINT TDN_DESTROYED = 5;

// The standard icons, as resource ids in a text pointer.
inline const LPCWSTR TD_WARNING_ICON =
    reinterpret_cast<LPCWSTR>(static_cast<uintptr_t>(0xFFFF));
inline const LPCWSTR TD_ERROR_ICON =
    reinterpret_cast<LPCWSTR>(static_cast<uintptr_t>(0xFFFE));
inline const LPCWSTR TD_INFORMATION_ICON =
    reinterpret_cast<LPCWSTR>(static_cast<uintptr_t>(0xFFFD));

#pragma pack(push, 1)
struct TASKDIALOG_BUTTON {
  int nButtonID;
  LPCWSTR pszButtonText;
};

struct TASKDIALOGCONFIG {
  UINT cbSize;
  HWND hwndParent;
  HINSTANCE hInstance;
  TASKDIALOG_FLAGS dwFlags;
  TASKDIALOG_COMMON_BUTTON_FLAGS dwCommonButtons;
  LPCWSTR pszWindowTitle;
  union {
    HICON hMainIcon;
    LPCWSTR pszMainIcon;
  };
  LPCWSTR pszMainInstruction;
  LPCWSTR pszContent;
  UINT cButtons;
  const TASKDIALOG_BUTTON* pButtons;
  int nDefaultButton;
  UINT cRadioButtons;
  const TASKDIALOG_BUTTON* pRadioButtons;
  int nDefaultRadioButton;
  LPCWSTR pszVerificationText;
  LPCWSTR pszExpandedInformation;
  LPCWSTR pszExpandedControlText;
  LPCWSTR pszCollapsedControlText;
  union {
    HICON hFooterIcon;
    LPCWSTR pszFooterIcon;
  };
  LPCWSTR pszFooter;
  PFTASKDIALOGCALLBACK pfCallback;
  LONG_PTR lpCallbackData;
  UINT cxWidth;
};
#pragma pack(pop)
static_assert(sizeof(TASKDIALOG_BUTTON) == 12);
static_assert(sizeof(TASKDIALOGCONFIG) == 160);

// E_INVALIDARG for a null or wrongly sized configuration. `button`,
// `radio_button` and `verification_checked` may be null.
HRESULT TaskDialogIndirect(const TASKDIALOGCONFIG* config,
                           int* button,
                           int* radio_button,
                           BOOL* verification_checked);

// The executable's module handle for a null name; null for any other.
HINSTANCE GetModuleHandleW(LPCWSTR name);

namespace win {

// A copy of everything one configuration held, texts included.
struct TaskDialogRecord {
  UINT size = 0;
  HWND parent = nullptr;
  HINSTANCE instance = nullptr;
  TASKDIALOG_FLAGS flags = 0;
  TASKDIALOG_COMMON_BUTTON_FLAGS common_buttons = 0;
  std::optional<std::u16string> title;
  HICON main_icon = nullptr;         // With TDF_USE_HICON_MAIN.
  uintptr_t main_icon_resource = 0;  // Without it.
  std::optional<std::u16string> main_instruction;
  std::optional<std::u16string> content;
  std::vector<std::pair<int, std::u16string>> buttons;
  int default_button = 0;
  std::optional<std::u16string> verification_text;
  bool has_callback = false;
  LONG_PTR callback_data = 0;
  UINT width = 0;
  // Set when the dialog window was made.
  HWND dialog = nullptr;
  std::thread::id thread;
};

// How a dialog ends.
struct TaskDialogOutcome {
  enum class Kind { kButton, kEscape, kCloseBox };
  Kind kind = Kind::kButton;
  int button = 0;                // kButton: the pressed button's id.
  std::optional<bool> checkbox;  // The checkbox's final state; none: kept.
};

#if defined(VIREO_TESTING)
// The next dialog to wait for an outcome takes the oldest queued one.
void QueueTaskDialogOutcomeForTesting(TaskDialogOutcome outcome);
// Ends the open dialog `dialog` with `outcome`, before any queued one.
void AnswerTaskDialogForTesting(HWND dialog, TaskDialogOutcome outcome);
// While held, dialogs are made but TDN_CREATED is not sent.
void HoldTaskDialogCreationForTesting(bool hold);
// The next dialog fails with `result` before it is made.
void FailNextTaskDialogForTesting(HRESULT result);
// Every configuration given so far, oldest first.
std::vector<TaskDialogRecord> TaskDialogRecordsForTesting();
// Blocks until `count` configurations were given and each of those dialogs
// was told TDN_CREATED (true), or about five seconds pass (false).
bool WaitForCreatedTaskDialogsForTesting(size_t count);
void ResetTaskDialogsForTesting();
#endif

}  // namespace win

#endif  // PLATFORM_WIN_TASK_DIALOG_H_
