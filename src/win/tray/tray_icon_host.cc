/*
 * Receives the shell's messages for the process's icons in one hidden window and passes them on as
 * posted tasks. WindowProc finds the host through the window's user data, HandleMessage finds the
 * icon by the id in `wparam`, and PostToIcon queues the matching method, so observers run outside
 * the window procedure. Mouse moves also feed the tracker, which derives enter and leave notices
 * from them. AddIcon lists each icon and the icon's destructor takes it off again through
 * RemoveIcon, unless the host went first and detached it.
 */
#include "src/win/tray/tray_icon_host.h"

#include <algorithm>
#include <utility>

#include "platform/base/check.h"
#include "platform/base/functional/bind.h"
#include "platform/base/logging.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/ui/display/screen.h"
#include "platform/win/key_state.h"
#include "platform/win/last_error.h"
#include "platform/win/rpc.h"
#include "platform/win/wrapped_window_proc.h"
#include "src/win/tray/tray_icon_entry.h"
#include "src/win/win_names.h"

namespace vireo {
namespace {

// Leaving an icon is noticed by this poll, so the notice can come about a quarter of a second
// late.
constexpr base::TimeDelta kHoverPollInterval = base::Milliseconds(250);

// Key states are read when the message arrives, not when its task runs.
template <typename Method, typename... Args>
void PostToIcon(TrayIconEntry* entry, Method method, Args... args) {
  // Bound to a weak pointer, so the task does nothing if the icon is destroyed before it runs.
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(method, entry->GetWeakPtr(), args...));
}

bool IsPointerOver(TrayIconEntry* entry) {
  return entry->GetBounds().Contains(
      display::Screen::GetScreen()->GetCursorScreenPoint());
}

}  // namespace

int GetTrayModifierFlags() {
  // The high bit of GetKeyState means held down; the low bit is only the toggle state. Shift and
  // Control together give 2 | 4 = 6.
  auto down = [](int key) { return (GetKeyState(key) & 0x8000) != 0; };
  int flags = 0;
  if (down(VK_SHIFT)) {
    flags |= kTrayShiftDown;
  }
  if (down(VK_CONTROL)) {
    flags |= kTrayControlDown;
  }
  if (down(VK_MENU)) {
    flags |= kTrayAltDown;
  }
  if (down(VK_LWIN) || down(VK_RWIN)) {
    flags |= kTrayCommandDown;
  }
  return flags;
}

TrayMouseTracker::TrayMouseTracker() = default;
TrayMouseTracker::~TrayMouseTracker() = default;

// A running timer means an icon is being tracked, so the enter notice goes out once per visit and
// not with each move.
void TrayMouseTracker::OnMouseMove(TrayIconEntry* entry) {
  if (!IsPointerOver(entry)) {
    return;
  }
  // The pointer can go from one icon to the next between two polls. Ending the old visit here
  // sends its leave notice and stops the timer, so the new icon gets past the check below.
  if (hovered_ && hovered_->id() != entry->id()) {
    EndTracking();
  }
  if (timer_.IsRunning()) {
    return;
  }
  PostToIcon(entry, &TrayIconEntry::OnPointerEnteredTask,
             GetTrayModifierFlags());
  hovered_ = entry->GetWeakPtr();
  // Unretained holds because the timer is a member: it stops when the tracker is destroyed.
  timer_.Start(
      FROM_HERE, kHoverPollInterval,
      base::BindRepeating(&TrayMouseTracker::Poll, base::Unretained(this)));
}

void TrayMouseTracker::EndTracking() {
  timer_.Stop();
  // The weak pointer moves into the task, so the tracker is free for another icon at once and the
  // notice lapses if the old icon is destroyed.
  base::WeakPtr<TrayIconEntry> left = std::move(hovered_);
  hovered_ = nullptr;
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(&TrayIconEntry::OnPointerLeftTask,
                                std::move(left), GetTrayModifierFlags()));
}

void TrayMouseTracker::Poll() {
  if (hovered_ && !IsPointerOver(hovered_.get())) {
    EndTracking();
  }
}

TrayIconHost::TrayIconHost() {
  WNDCLASSEXW window_class;
  base::win::InitializeWindowClass(
      win_names::kTrayHostWindowClass,
      &base::win::WrappedWindowProc<&TrayIconHost::WindowProc>, 0, 0, 0,
      nullptr, nullptr, nullptr, nullptr, nullptr, &window_class);
  instance_ = window_class.hInstance;
  atom_ = RegisterClassExW(&window_class);
  CHECK(atom_) << "tray icon window class, error " << GetLastError();
  // Registered messages lie at 0xC000 and above, so this one cannot collide with kTrayIconMessage,
  // 0x8001.
  taskbar_created_message_ = RegisterWindowMessageW(u"TaskbarCreated");
  // A pop-up, not a message-only window: the taskbar's re-creation is
  // broadcast to top-level windows only.
  window_ = CreateWindowExW(0, MAKEINTATOM(atom_), nullptr, WS_POPUP, 0, 0, 0,
                            0, nullptr, nullptr, instance_, nullptr);
  CHECK(window_) << "tray icon window, error " << GetLastError();
  // Set once the window exists. Messages sent during its creation find no host and get the default
  // handling in WindowProc.
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  tracker_ = std::make_unique<TrayMouseTracker>();
}

TrayIconHost::~TrayIconHost() {
  if (window_) {
    // Cleared first, so the messages DestroyWindow sends do not reach a host under destruction.
    // The class can be unregistered only after its window is gone.
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
  if (atom_) {
    UnregisterClassW(MAKEINTATOM(atom_), instance_);
  }
  // Without this, an icon that outlives the host would call RemoveIcon on a destroyed object from
  // its destructor.
  for (TrayIconEntry* entry : icons_) {
    entry->DetachFromHost();
  }
  icons_.clear();
}

std::unique_ptr<TrayIconEntry> TrayIconHost::AddIcon(
    const std::optional<std::string>& identity) {
  GUID guid = GUID_NULL;
  if (identity && !identity->empty()) {
    std::string text = *identity;
    // UuidFromStringA takes the text without braces: a braced text of 38 characters becomes 36.
    if (text.size() >= 2 && text.front() == '{' && text.back() == '}') {
      text = text.substr(1, text.size() - 2);
    }
    GUID parsed = GUID_NULL;
    if (UuidFromStringA(reinterpret_cast<RPC_CSTR>(text.data()), &parsed) !=
        RPC_S_INVALID_STRING_UUID) {
      guid = parsed;
      const bool taken = std::any_of(
          icons_.begin(), icons_.end(), [&](const TrayIconEntry* entry) {
            return entry->has_identity() && entry->identity() == guid;
          });
      // A duplicate identity is only warned about; the second icon is still made with the same
      // GUID.
      LOG_IF(WARNING, taken) << win_names::kTrayDuplicateIdentity;
    }
  }
  // The first icon gets id 3, the next 4. Ids are not reused after a removal, so a late message
  // for a removed icon does not reach a newer one.
  const UINT id = static_cast<UINT>(next_id_ + 2);
  ++next_id_;
  auto entry = std::make_unique<TrayIconEntry>(this, id, window_,
                                               kTrayIconMessage, guid);
  icons_.push_back(entry.get());
  return entry;
}

void TrayIconHost::RemoveIcon(TrayIconEntry* entry) {
  auto it = std::find(icons_.begin(), icons_.end(), entry);
  CHECK(it != icons_.end()) << "an icon the host does not list";
  // The hover must end here. Otherwise the timer would keep running with a dead weak pointer, Poll
  // would never stop it, and OnMouseMove would return early for the icons that remain.
  if (tracker_->hovered() && tracker_->hovered()->id() == entry->id()) {
    tracker_->EndTracking();
  }
  icons_.erase(it);
}

// static
LRESULT TrayIconHost::WindowProc(HWND hwnd,
                                 UINT message,
                                 WPARAM wparam,
                                 LPARAM lparam) {
  auto* host =
      reinterpret_cast<TrayIconHost*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!host) {
    return DefWindowProcW(hwnd, message, wparam, lparam);
  }
  return host->HandleMessage(hwnd, message, wparam, lparam);
}

LRESULT TrayIconHost::HandleMessage(HWND hwnd,
                                    UINT message,
                                    WPARAM wparam,
                                    LPARAM lparam) {
  if (message == taskbar_created_message_) {
    // A copy: restoring may not change the list, but be safe with it.
    const std::vector<TrayIconEntry*> icons = icons_;
    for (TrayIconEntry* entry : icons) {
      entry->RestoreIcon();
    }
    return 1;
  }
  if (message != kTrayIconMessage) {
    return DefWindowProcW(hwnd, message, wparam, lparam);
  }
  auto it = std::find_if(
      icons_.begin(), icons_.end(),
      [wparam](const TrayIconEntry* entry) { return entry->id() == wparam; });
  // The shell may still send a message for an icon that was just removed; it counts as handled.
  if (it == icons_.end()) {
    return 1;
  }
  TrayIconEntry* entry = *it;
  const UINT event = static_cast<UINT>(lparam);
  switch (event) {
    case NIN_BALLOONSHOW:
      PostToIcon(entry, &PlatformTrayIcon::NotifyBalloonShown);
      return 1;
    case NIN_BALLOONUSERCLICK:
      PostToIcon(entry, &PlatformTrayIcon::NotifyBalloonClicked);
      return 1;
    case NIN_BALLOONTIMEOUT:
      PostToIcon(entry, &PlatformTrayIcon::NotifyBalloonClosed);
      return 1;
    case WM_MOUSEMOVE:
      // The tracker goes first, so on entry the enter notice is queued ahead of the first move.
      tracker_->OnMouseMove(entry);
      PostToIcon(entry, &TrayIconEntry::OnMouseMoveTask,
                 GetTrayModifierFlags());
      return 1;
    // Presses count, not releases. The system sends a double click as a press followed by the
    // double-click message, so observers hear a click and then a double click.
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_CONTEXTMENU: {
      // WM_RBUTTONDOWN and WM_CONTEXTMENU leave all three flags false, which OnClickTask reads as
      // a secondary press. A middle double click sets only `middle` and so counts as another
      // middle click.
      const bool primary = event == WM_LBUTTONDOWN || event == WM_LBUTTONDBLCLK;
      const bool double_click =
          event == WM_LBUTTONDBLCLK || event == WM_RBUTTONDBLCLK;
      const bool middle = event == WM_MBUTTONDOWN || event == WM_MBUTTONDBLCLK;
      PostToIcon(entry, &TrayIconEntry::OnClickTask, GetTrayModifierFlags(),
                 primary, double_click, middle);
      return 1;
    }
    default:
      return DefWindowProcW(hwnd, message, wparam, lparam);
  }
}

std::unique_ptr<PlatformTrayIcon> CreateTrayIcon(
    const std::optional<std::string>& identity) {
  // The first call must come on the UI thread, because the window receives its messages on the
  // thread that made it. The host lives until the process exits, when its destructor detaches
  // icons still listed.
  static TrayIconHost host;
  return host.AddIcon(identity);
}

}  // namespace vireo
