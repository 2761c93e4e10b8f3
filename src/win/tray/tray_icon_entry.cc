/*
 * Shows one icon through Shell_NotifyIconW and turns the host's posted tasks into observer
 * notifications. Each change to the icon starts from a record filled by InitIconData, adds the
 * flags of the fields it sends and hands the record to the shell; a refused change is logged and
 * not reported to the caller. In the other direction, the tasks look up bounds and pointer
 * position when they run, then call the base class's Notify methods. The image copy and the menu
 * runner belong to the entry, while the window, the host and the menu model are borrowed.
 */
#include "src/win/tray/tray_icon_entry.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "platform/base/check.h"
#include "platform/base/functional/callback.h"
#include "platform/base/logging.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/ui/base/ui_base_types.h"
#include "platform/ui/display/screen.h"
#include "platform/ui/display/win/screen_win.h"
#include "platform/win/foreground_window.h"
#include "platform/win/icon.h"
#include "src/types/menu/app_menu_model.h"
#include "src/win/tray/tray_icon_host.h"
#include "src/win/win_names.h"

namespace vireo {
namespace {

gfx::Point CursorPosition() {
  return display::Screen::GetScreen()->GetCursorScreenPoint();
}

// Units 0xD800 to 0xDBFF are the first half of a UTF-16 surrogate pair.
bool IsHighSurrogate(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}

}  // namespace

void CopyTruncatedText(const std::u16string& text,
                       WCHAR* out,
                       size_t capacity) {
  // Without room for the terminator nothing can be written, and `capacity` - 1 below would wrap
  // around to a huge length.
  if (capacity == 0) {
    return;
  }
  // With a capacity of 128 and a text of 200 units, 127 units are kept, or 126 when the 127th is
  // the first half of a pair. A text that fits is copied whole, even if it ends in a lone first
  // half.
  size_t length = std::min(text.size(), capacity - 1);
  if (length > 0 && length < text.size() && IsHighSurrogate(text[length - 1])) {
    --length;  // The pair's second half would not fit.
  }
  std::copy(text.begin(), text.begin() + static_cast<ptrdiff_t>(length), out);
  out[length] = u'\0';
}

TrayIconEntry::TrayIconEntry(TrayIconHost* host,
                             UINT id,
                             HWND window,
                             UINT message,
                             const GUID& identity)
    : host_(host),
      id_(id),
      window_(window),
      message_(message),
      identity_(identity),
      has_identity_(identity != GUID_NULL) {
  NOTIFYICONDATAW data;
  InitIconData(&data);
  // Added with |= because InitIconData may already have set NIF_GUID, which a plain assignment
  // would drop. The later records follow the same rule.
  data.uFlags |= NIF_MESSAGE;
  data.uCallbackMessage = message_;
  // A failed add leaves the object alive; RestoreIcon tries again when the taskbar is re-created.
  if (!Shell_NotifyIconW(NIM_ADD, &data)) {
    LOG(WARNING) << win_names::kTrayIconAddFailed;
  }
}

TrayIconEntry::~TrayIconEntry() {
  // This comes first: RemoveIcon compares ids through the tracker's weak pointer, which must still
  // be valid here.
  if (host_) {
    host_->RemoveIcon(this);
  }
  NOTIFYICONDATAW data;
  InitIconData(&data);
  Shell_NotifyIconW(NIM_DELETE, &data);
  // Drops tasks still queued for this icon, including a pointer-left notice that RemoveIcon may
  // just have posted.
  weak_factory_.InvalidateWeakPtrs();
  menu_runner_.reset();
  menu_model_ = nullptr;
  if (icon_) {
    DestroyIcon(icon_);
  }
}

// Zeroes the whole record, so a field the caller does not fill is empty and `uFlags` names only
// what is really sent. The record must pass through here before any other use.
void TrayIconEntry::InitIconData(NOTIFYICONDATAW* data) const {
  std::memset(static_cast<void*>(data), 0, sizeof(*data));
  data->cbSize = sizeof(NOTIFYICONDATAW);
  data->hWnd = window_;
  data->uID = id_;
  if (has_identity_) {
    data->uFlags |= NIF_GUID;
    data->guidItem = identity_;
  }
}

void TrayIconEntry::SetImage(HICON image) {
  // Copied before the old image is destroyed, so the new handle stays valid whatever happens to
  // the caller's. A null image, or a failed copy, leaves the icon without a stored image.
  HICON copy = image ? CopyIcon(image) : nullptr;
  if (icon_) {
    DestroyIcon(icon_);
  }
  icon_ = copy;
  NOTIFYICONDATAW data;
  InitIconData(&data);
  data.uFlags |= NIF_ICON;
  data.hIcon = icon_;
  if (!Shell_NotifyIconW(NIM_MODIFY, &data)) {
    LOG(WARNING) << win_names::kTrayImageFailed;
  }
}

void TrayIconEntry::SetPressedImage(HICON /*image*/) {}

void TrayIconEntry::SetToolTip(const std::string& tool_tip) {
  NOTIFYICONDATAW data;
  InitIconData(&data);
  data.uFlags |= NIF_TIP;
  CopyTruncatedText(base::UTF8ToUTF16(tool_tip), data.szTip,
                    std::size(data.szTip));
  if (!Shell_NotifyIconW(NIM_MODIFY, &data)) {
    LOG(WARNING) << win_names::kTrayToolTipFailed;
  }
}

void TrayIconEntry::ShowBalloon(const BalloonOptions& options) {
  // The number goes into the shell's flags unchanged, so a value outside 0 to 4 ends the process
  // instead of setting unrelated bits.
  CHECK(options.icon_type >= 0 && options.icon_type <= 4)
      << "balloon icon kind " << options.icon_type;
  NOTIFYICONDATAW data;
  InitIconData(&data);
  data.uFlags |= NIF_INFO;
  CopyTruncatedText(options.title, data.szInfoTitle,
                    std::size(data.szInfoTitle));
  CopyTruncatedText(options.content, data.szInfo, std::size(data.szInfo));
  data.uTimeout = 0;
  data.hBalloonIcon = options.icon;
  // Kinds 0 to 4 are NIIF_NONE, _INFO, _WARNING, _ERROR and _USER.
  data.dwInfoFlags = static_cast<DWORD>(options.icon_type);
  // The options are bits on top of the kind: kind 4 with a large icon and no sound gives 0x4 |
  // 0x20 | 0x10 = 0x34.
  if (options.large_icon) {
    data.dwInfoFlags |= NIIF_LARGE_ICON;
  }
  if (options.no_sound) {
    data.dwInfoFlags |= NIIF_NOSOUND;
  }
  if (options.respect_quiet_time) {
    data.dwInfoFlags |= NIIF_RESPECT_QUIET_TIME;
  }
  if (!Shell_NotifyIconW(NIM_MODIFY, &data)) {
    LOG(WARNING) << win_names::kTrayBalloonFailed;
  }
}

// Sends NIF_INFO with the text InitIconData left empty, which tells the shell to take the balloon
// down.
void TrayIconEntry::HideBalloon() {
  NOTIFYICONDATAW data;
  InitIconData(&data);
  data.uFlags |= NIF_INFO;
  if (!Shell_NotifyIconW(NIM_MODIFY, &data)) {
    LOG(WARNING) << win_names::kTrayHideBalloonFailed;
  }
}

void TrayIconEntry::Focus() {
  NOTIFYICONDATAW data;
  InitIconData(&data);
  if (!Shell_NotifyIconW(NIM_SETFOCUS, &data)) {
    LOG(WARNING) << win_names::kTrayFocusFailed;
  }
}

void TrayIconEntry::ShowContextMenu(const gfx::Point& position,
                                    base::WeakPtr<AppMenuModel> menu) {
  // A live `menu` wins over the icon's own; a destroyed one counts as none given.
  AppMenuModel* model = menu ? menu.get() : menu_model_;
  if (!model || !SetForegroundWindow(window_)) {
    return;
  }
  // The running menu is cancelled before the assignment below destroys its runner.
  CancelContextMenu();
  const gfx::Point at = position == gfx::Point() ? CursorPosition() : position;
  menu_runner_ = std::make_unique<views::MenuRunner>(
      model, views::MenuRunner::HAS_MNEMONICS, base::RepeatingClosure());
  menu_runner_->RunMenuAt(nullptr, nullptr, gfx::Rect(at, gfx::Size()),
                          views::MenuAnchorPosition::kTopLeft,
                          ui::MENU_SOURCE_MOUSE);
}

// Does nothing when no menu was ever shown or the last one has closed; the finished runner stays
// until the next menu or the destructor.
void TrayIconEntry::CancelContextMenu() {
  if (menu_runner_ && menu_runner_->IsRunning()) {
    menu_runner_->Cancel();
  }
}

void TrayIconEntry::SetContextMenu(AppMenuModel* menu) {
  menu_model_ = menu;
}

gfx::Rect TrayIconEntry::GetBounds() {
  NOTIFYICONIDENTIFIER identifier = {};
  identifier.cbSize = sizeof(identifier);
  identifier.hWnd = window_;
  identifier.uID = id_;
  if (has_identity_) {
    identifier.guidItem = identity_;
  }
  RECT rect = {};
  // A negative result is a failed HRESULT. The rectangle is then emptied, so hover and move checks
  // against it fail.
  if (Shell_NotifyIconGetRect(&identifier, &rect) < 0) {
    rect = {};
  }
  // The shell answers in physical pixels with right and bottom edges: left 3600 and right 3648
  // give a width of 48, which is 24 at a scale of 200%.
  return display::win::ScreenWin::ScreenToDIPRect(
      window_, gfx::Rect(rect.left, rect.top, rect.right - rect.left,
                         rect.bottom - rect.top));
}

// Tests the primary button first, then the middle one; with both false the press is a secondary
// one. The icon's own menu takes the secondary press, so observers hear of a right click only
// while no menu is set.
void TrayIconEntry::OnClickTask(int modifiers,
                                bool primary,
                                bool double_click,
                                bool middle) {
  const gfx::Rect bounds = GetBounds();
  if (primary) {
    if (double_click) {
      NotifyDoubleClicked(bounds, modifiers);
    } else {
      NotifyClicked(bounds, CursorPosition(), modifiers);
    }
  } else if (middle) {
    NotifyMiddleClicked(bounds, modifiers);
  } else if (double_click) {
    // A secondary double click means nothing here.
  } else if (menu_model_) {
    ShowContextMenu(gfx::Point(), base::WeakPtr<AppMenuModel>());
  } else {
    NotifyRightClicked(bounds, modifiers);
  }
}

void TrayIconEntry::OnMouseMoveTask(int modifiers) {
  const gfx::Point position = CursorPosition();
  // The task runs after the message, when the pointer may have left the icon; such a move is
  // dropped.
  if (GetBounds().Contains(position)) {
    NotifyMouseMoved(position, modifiers);
  }
}

void TrayIconEntry::OnPointerEnteredTask(int modifiers) {
  NotifyPointerEntered(CursorPosition(), modifiers);
}

void TrayIconEntry::OnPointerLeftTask(int modifiers) {
  NotifyPointerLeft(CursorPosition(), modifiers);
}

// Deletes before adding, so a registration the shell may still hold for this icon does not make
// the add fail. The delete's result is ignored, since a new taskbar usually knows nothing of the
// icon. The second InitIconData call starts the add from a clean record, and the image comes from
// the stored copy.
void TrayIconEntry::RestoreIcon() {
  NOTIFYICONDATAW data;
  InitIconData(&data);
  Shell_NotifyIconW(NIM_DELETE, &data);
  InitIconData(&data);
  data.uFlags |= NIF_MESSAGE;
  data.uCallbackMessage = message_;
  if (icon_) {
    data.uFlags |= NIF_ICON;
  }
  data.hIcon = icon_;
  if (!Shell_NotifyIconW(NIM_ADD, &data)) {
    LOG(WARNING) << win_names::kTrayIconRestoreFailed;
  }
}

}  // namespace vireo
