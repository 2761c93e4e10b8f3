/*
 * Shows task dialogs for message boxes, either blocking the caller or on a dialog thread with a
 * callback. A request becomes dialog parameters, those become a TASKDIALOGCONFIG, and the pressed
 * command id is mapped back to the caller's button index. A box with an id also has a
 * DismissalCell, referenced by the UI thread's table and by the dialog task, through which a
 * dismissal reaches a window that may not exist yet. When an asynchronous box ends, its icon and
 * table entry go first and the callback runs last.
 */
#include "src/win/message_box.h"

#include <stdio.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <optional>

#include "platform/base/logging.h"
#include "platform/base/no_destructor.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/ui/gfx/icon_util.h"
#include "platform/win/icon.h"
#include "platform/win/task_dialog.h"
#include "src/common/application_info.h"
#include "src/win/dialog_thread.h"
#include "src/win/win_names.h"

namespace vireo {
namespace {

// Command ids of custom buttons start here, one per button index.
constexpr int kCustomButtonBase = 100;

// One lock serves all cells. It is never destroyed, so a dialog thread still running at process
// exit does not lock a dead mutex.
std::mutex& CellLock() {
  static base::NoDestructor<std::mutex> lock;
  return *lock;
}

// Ids of the open boxes that can be closed, sorted. UI thread only.
using OpenBoxTable =
    std::vector<std::pair<int32_t, scoped_refptr<DismissalCell>>>;

OpenBoxTable& OpenBoxes() {
  static base::NoDestructor<OpenBoxTable> table;
  return *table;
}

// Binary search, so the table must stay sorted by id. With ids 3 and 7, a search for 5 stops at 7,
// the ids differ, and the answer is end().
OpenBoxTable::iterator FindOpenBox(int32_t id) {
  OpenBoxTable& table = OpenBoxes();
  auto it = std::lower_bound(
      table.begin(), table.end(), id,
      [](const auto& entry, int32_t key) { return entry.first < key; });
  return it != table.end() && it->first == id ? it : table.end();
}

struct CommonButton {
  const char* label;
  TASKDIALOG_COMMON_BUTTON_FLAGS flag;
  int command;
};
// Labels must be lower case, because LookUpCommonButton lowers the caller's text before comparing.
constexpr CommonButton kCommonButtons[] = {
    {"ok", TDCBF_OK_BUTTON, IDOK},
    {"yes", TDCBF_YES_BUTTON, IDYES},
    {"no", TDCBF_NO_BUTTON, IDNO},
    {"cancel", TDCBF_CANCEL_BUTTON, IDCANCEL},
    {"retry", TDCBF_RETRY_BUTTON, IDRETRY},
    {"close", TDCBF_CLOSE_BUTTON, IDCLOSE},
};

// Matches the whole label without regard to ASCII case: "OK" becomes "ok" and gives IDOK, while
// "OK!" matches nothing and becomes a custom button.
std::optional<CommonButton> LookUpCommonButton(const std::u16string& label) {
  std::string lower;
  for (char16_t c : label) {
    // No known label has a character outside ASCII, and stopping here keeps the narrowing to char
    // below lossless.
    if (c > 0x7F) {
      return std::nullopt;
    }
    lower += static_cast<char>(std::tolower(static_cast<int>(c)));
  }
  for (const CommonButton& button : kCommonButtons) {
    if (lower == button.label) {
      return button;
    }
  }
  return std::nullopt;
}

// Null, for types outside 1 to 4, leaves the dialog without a main icon.
LPCWSTR StandardIcon(int32_t type) {
  switch (type) {
    case 1:
    case 4:
      return TD_INFORMATION_ICON;
    case 2:
      return TD_WARNING_ICON;
    case 3:
      return TD_ERROR_ICON;
    default:
      return nullptr;
  }
}

// The dialog callback of boxes that can be closed by id.
HRESULT MessageBoxDialogCallback(HWND dialog,
                                 UINT notification,
                                 WPARAM /*wparam*/,
                                 LPARAM /*lparam*/,
                                 LONG_PTR data) {
  // The raw pointer takes no reference; whoever called ShowTaskDialog must keep the cell alive
  // until the dialog returns.
  auto* cell = reinterpret_cast<DismissalCell*>(data);
  if (notification == TDN_CREATED) {
    cell->OnCreated(dialog);
  } else if (notification == TDN_DESTROYED) {
    cell->OnDestroyed();
  }
  // S_OK also lets a button click go on to close the dialog.
  return S_OK;
}

std::u16string TitleOrAppName(const std::string& title) {
  if (!title.empty()) {
    return base::UTF8ToUTF16(title);
  }
  const std::string& name = GetNameOverride();
  return base::UTF8ToUTF16(name.empty() ? GetExecutableProductName() : name);
}

// The reply half of RunMessageBoxAsync. If box A has id 5 and box B then takes over id 5, the
// entry holds B's cell, so A's end finds a different cell and leaves the entry alone.
void FinishMessageBox(MessageBoxCallback callback,
                      std::optional<int32_t> id,
                      scoped_refptr<DismissalCell> cell,
                      HICON icon,
                      MessageBoxResult result) {
  if (icon) {
    DestroyIcon(icon);
  }
  if (id) {
    auto it = FindOpenBox(*id);
    // A newer box under the same id keeps its entry.
    if (it != OpenBoxes().end() && it->second == cell) {
      OpenBoxes().erase(it);
    }
  }
  // Runs last, so a callback that opens a box with the same id finds the old entry already gone.
  std::move(callback).Run(result.first, result.second);
}

}  // namespace

void DismissalCell::OnCreated(HWND dialog) {
  // Held over both the check and the change of state, so a dismissal from the UI thread falls
  // wholly before or wholly after and is not lost between them.
  std::lock_guard guard(CellLock());
  dialog_ = dialog;
  if (state_ == State::kCloseWhenCreated) {
    PostMessageW(dialog, WM_CLOSE, 0, 0);
  }
  state_ = State::kOpen;
}

void DismissalCell::OnDestroyed() {
  std::lock_guard guard(CellLock());
  state_ = State::kClosed;
  // Windows can reuse a window handle, so the old one must not remain where a later dismissal
  // could post to it.
  dialog_ = nullptr;
}

void DismissalCell::Dismiss() {
  std::lock_guard guard(CellLock());
  switch (state_) {
    case State::kNotCreated:
      state_ = State::kCloseWhenCreated;
      return;
    case State::kOpen:
      // Posted, not sent: a send would wait for the dialog thread while holding the lock which
      // that thread needs in OnDestroyed, and both would hang.
      PostMessageW(dialog_, WM_CLOSE, 0, 0);
      return;
    case State::kCloseWhenCreated:
    case State::kClosed:
      return;
  }
}

MessageBoxResult RunTaskDialog(const TaskDialogParams& params,
                               DismissalCell* cell) {
  return ShowTaskDialog(params, cell)
      .value_or(MessageBoxResult(params.cancel_id, false));
}

// Custom buttons get the id 100 + index and common ones their system id. For {"Save", "Cancel"},
// Save is 100 and maps back to 0, and Cancel is IDCANCEL (2) and maps back to 1. The config only
// points at its strings and arrays, so these must live until TaskDialogIndirect returns.
std::optional<MessageBoxResult> ShowTaskDialog(const TaskDialogParams& params,
                                               DismissalCell* cell) {
  TASKDIALOGCONFIG config = {};
  config.cbSize = sizeof(config);
  config.hInstance = GetModuleHandleW(nullptr);
  // Cancellation lets Esc and the close box work even without a cancel button; both then report
  // IDCANCEL.
  config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_SIZE_TO_CONTENT;
  if (params.parent) {
    config.hwndParent = params.parent;
    config.dwFlags |= TDF_POSITION_RELATIVE_TO_WINDOW;
  }
  const int button_count = static_cast<int>(params.buttons.size());
  // An index out of range, such as -1, leaves nDefaultButton at 0, and the system picks the
  // default itself.
  if (params.default_id >= 0 && params.default_id < button_count) {
    std::optional<CommonButton> common =
        params.no_link ? std::nullopt
                       : LookUpCommonButton(params.buttons[params.default_id]);
    // Must give the same id as the button loop below, or the default would name no button.
    config.nDefaultButton =
        common ? common->command : params.default_id + kCustomButtonBase;
  }
  // A named local, because the config keeps only the pointer to its text.
  const std::u16string title =
      params.title.empty() ? TitleOrAppName("") : params.title;
  config.pszWindowTitle = title.c_str();
  HICON icon = params.icon_handle;
  // Set only for an icon made here, which this function must destroy; `params.icon_handle` stays
  // with its maker.
  HICON made_icon = nullptr;
  if (!icon) {
    if (const SkBitmap* bitmap = params.icon.bitmap()) {
      made_icon = icon = IconUtil::CreateHICONFromSkBitmap(*bitmap);
    }
  }
  if (icon) {
    // hMainIcon and pszMainIcon share storage, and this flag tells the system which of them is
    // set.
    config.dwFlags |= TDF_USE_HICON_MAIN;
    config.hMainIcon = icon;
  } else {
    config.pszMainIcon = StandardIcon(params.type);
  }
  // The main instruction is the larger text, so a message without detail goes into the plain
  // content instead.
  if (params.detail.empty()) {
    config.pszContent = params.message.c_str();
  } else {
    config.pszMainInstruction = params.message.c_str();
    config.pszContent = params.detail.c_str();
  }
  if (!params.checkbox_label.empty()) {
    config.pszVerificationText = params.checkbox_label.c_str();
    if (params.checkbox_checked) {
      config.dwFlags |= TDF_VERIFICATION_FLAG_CHECKED;
    }
  }
  std::vector<std::pair<int, int>> common_indices;  // (command id, index)
  std::vector<TASKDIALOG_BUTTON> custom;
  for (int i = 0; i < button_count; ++i) {
    std::optional<CommonButton> common =
        params.no_link ? std::nullopt : LookUpCommonButton(params.buttons[i]);
    if (common) {
      config.dwCommonButtons |= common->flag;
      common_indices.emplace_back(common->command, i);
      continue;
    }
    custom.push_back({kCustomButtonBase + i, params.buttons[i].c_str()});
  }
  // Sorted for the search after the dialog closes. Two labels for the same command, such as "OK"
  // and "ok", give (1, 0) and (1, 1), and the search finds the lower index, 0.
  std::sort(common_indices.begin(), common_indices.end());
  if (!custom.empty()) {
    config.pButtons = custom.data();
    config.cButtons = static_cast<UINT>(custom.size());
    // `no_link` thus does two things: labels are not matched to common buttons, and custom buttons
    // stay ordinary push buttons.
    if (!params.no_link) {
      config.dwFlags |= TDF_USE_COMMAND_LINKS;
    }
  }
  if (cell) {
    config.pfCallback = &MessageBoxDialogCallback;
    config.lpCallbackData = reinterpret_cast<LONG_PTR>(cell);
  }
  int pressed = 0;
  BOOL checked = FALSE;
  const HRESULT shown =
      TaskDialogIndirect(&config, &pressed, nullptr, &checked);
  if (made_icon) {
    DestroyIcon(made_icon);
  }
  if (FAILED(shown)) {
    return std::nullopt;
  }
  auto common = std::lower_bound(
      common_indices.begin(), common_indices.end(), pressed,
      [](const auto& entry, int key) { return entry.first < key; });
  if (common != common_indices.end() && common->first == pressed) {
    return MessageBoxResult(common->second, checked != FALSE);
  }
  // The common ids in the table above lie below 100, so an id from 100 up is a custom button.
  if (pressed >= kCustomButtonBase) {
    return MessageBoxResult(pressed - kCustomButtonBase, checked != FALSE);
  }
  // Reached when the dialog was cancelled without a "cancel" button, or when no buttons were given
  // and the system added its own OK.
  return MessageBoxResult(params.cancel_id, checked != FALSE);
}

// Converts the UTF-8 request to the dialog's UTF-16. With a null `icon` the dialog makes one from
// the request's image; the asynchronous path passes a ready handle and an emptied image.
MessageBoxResult RunMessageBoxOnThread(const MessageBoxRequest& request,
                                       HWND parent,
                                       DismissalCell* cell,
                                       HICON icon) {
  TaskDialogParams params;
  params.parent = parent;
  params.type = request.type;
  for (const std::string& button : request.buttons) {
    params.buttons.push_back(base::UTF8ToUTF16(button));
  }
  params.default_id = request.default_id;
  params.cancel_id = request.cancel_id;
  params.no_link = request.no_link;
  params.title = base::UTF8ToUTF16(request.title);
  params.message = base::UTF8ToUTF16(request.message);
  params.detail = base::UTF8ToUTF16(request.detail);
  params.checkbox_label = base::UTF8ToUTF16(request.checkbox_label);
  params.checkbox_checked = request.checkbox_checked;
  params.icon = request.icon;
  params.icon_handle = icon;
  return RunTaskDialog(params, cell);
}

MessageBoxResult ShowMessageBoxSync(const MessageBoxRequest& request) {
  MessageBoxRequest copy = request;
  copy.title = base::UTF16ToUTF8(TitleOrAppName(request.title));
  return RunMessageBoxOnThread(copy, request.parent_window, nullptr);
}

// Registers the cell before the dialog task is posted, so DismissMessageBox works at once, even
// before the window exists.
void RunMessageBoxAsync(const MessageBoxRequest& request,
                        MessageBoxCallback callback) {
  scoped_refptr<DismissalCell> cell;
  if (request.id) {
    if (FindOpenBox(*request.id) != OpenBoxes().end()) {
      // Must come before the entry is replaced, since the table is the way to the older box's
      // cell.
      DismissMessageBox(*request.id);
    }
    cell = base::MakeRefCounted<DismissalCell>();
    OpenBoxTable& table = OpenBoxes();
    auto it = std::lower_bound(
        table.begin(), table.end(), *request.id,
        [](const auto& entry, int32_t key) { return entry.first < key; });
    if (it != table.end() && it->first == *request.id) {
      it->second = cell;  // The older box keeps its own reference.
    } else {
      // Inserting at the lower bound keeps the table sorted for FindOpenBox.
      table.insert(it, {*request.id, cell});
    }
  }
  // The dialog thread gets copies of plain data only: the title resolved,
  // the icon made here, where icon handles live.
  MessageBoxRequest copy = request;
  copy.parent_window = nullptr;
  copy.title = base::UTF16ToUTF8(TitleOrAppName(request.title));
  copy.icon = gfx::ImageSkia();
  HICON icon = nullptr;
  if (const SkBitmap* bitmap = request.icon.bitmap()) {
    icon = IconUtil::CreateHICONFromSkBitmap(*bitmap);
  }
  // Task and reply each hold a reference to the cell, which is null for a box without an id. The
  // icon is destroyed in the reply, after the dialog has finished with it.
  RunOnDialogThread<MessageBoxResult>(
      base::BindOnce(
          [](const MessageBoxRequest& request, HWND parent,
             scoped_refptr<DismissalCell> cell, HICON icon) {
            return RunMessageBoxOnThread(request, parent, cell.get(), icon);
          },
          std::move(copy), request.parent_window, cell, icon),
      base::BindOnce(&FinishMessageBox, std::move(callback), request.id, cell,
                     icon));
}

void DismissMessageBox(int32_t id) {
  auto it = FindOpenBox(id);
  if (it == OpenBoxes().end()) {
    LOG(ERROR) << win_names::kUnknownMessageBoxId;
    return;
  }
  // The entry stays until FinishMessageBox removes it, so dismissing the same id again before then
  // is not an unknown id.
  it->second->Dismiss();
}

void ShowErrorDialog(const std::u16string& title,
                     const std::u16string& content) {
  TaskDialogParams params;
  params.type = 3;
  params.default_id = -1;
  params.cancel_id = 0;
  params.title = win_names::kErrorBoxTitle;
  params.message = title;
  params.detail = content;
  // Called instead of RunTaskDialog, whose fallback answer would hide that nothing was shown.
  if (ShowTaskDialog(params, nullptr)) {
    return;
  }
  // Not shown: the error still reaches someone.
  std::string text;
  for (const std::u16string* part : {&title, &content}) {
    if (!part->empty()) {
      text += base::UTF16ToUTF8(*part) + "\n";
    }
  }
  fwrite(text.data(), 1, text.size(), stderr);
  fflush(stderr);
}

#if defined(VIREO_TESTING)
size_t OpenMessageBoxCountForTesting() {
  return OpenBoxes().size();
}
#endif

}  // namespace vireo
