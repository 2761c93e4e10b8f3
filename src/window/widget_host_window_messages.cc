// The window's handling of the session, setting, size-limit, accessibility
// and child-window messages.

#include <string>
#include <vector>

#include "platform/content/public/browser/browser_accessibility_state.h"
#include "platform/win/last_error.h"
#include "platform/win/named_objects.h"
#include "platform/win/process.h"
#include "src/browser/app_lifecycle.h"
#include "src/win/win_names.h"
#include "src/window/widget_host_window.h"

namespace vireo {

namespace {

constexpr char kShutdownReason[] = "shutdown";
constexpr char kCloseAppReason[] = "close-app";
constexpr char kCriticalReason[] = "critical";
constexpr char kLogoffReason[] = "logoff";
// The setting that changes when the user's colours change.
constexpr char16_t kColorSetChanged[] = u"ImmersiveColorSet";
// The accessibility bits a screen reader needs, with no filter bits.
constexpr uint32_t kScreenReaderMode = 0xF;

// A named mutex that already exists counts as a running reader; failing that, a listed module
// loaded in this process does.
bool ScreenReaderRuns() {
  HANDLE mutex = CreateMutexW(nullptr, FALSE, win_names::kScreenReaderMutex);
  // Read at once, because the CloseHandle below may overwrite the thread's last error. An existing
  // mutex still yields a valid handle.
  const DWORD error = GetLastError();
  if (mutex) {
    // Without the close, a mutex created by this probe would live on, and the next probe would
    // take it for a reader.
    CloseHandle(mutex);
  }
  if (error == ERROR_ALREADY_EXISTS) {
    return true;
  }
  for (const char16_t* name : win_names::kScreenReaderModules) {
    HMODULE module = nullptr;
    // The flag leaves the module's reference count alone, so there is nothing to free.
    if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, name,
                           &module)) {
      return true;
    }
  }
  return false;
}

}  // namespace

// Tests single bits, so several reasons can come back: critical and logoff together give
// {critical, logoff}. Zero means shutdown; a value with only other bits gives an empty list.
std::vector<std::string> GetEndSessionReasons(LPARAM lparam) {
  if (lparam == 0) {
    return {kShutdownReason};
  }
  std::vector<std::string> reasons;
  if (lparam & ENDSESSION_CLOSEAPP) {
    reasons.push_back(kCloseAppReason);
  }
  if (lparam & ENDSESSION_CRITICAL) {
    reasons.push_back(kCriticalReason);
  }
  if (lparam & ENDSESSION_LOGOFF) {
    reasons.push_back(kLogoffReason);
  }
  return reasons;
}

bool WidgetHostWindow::HandleSessionAndSystemMessage(UINT message,
                                                     WPARAM wparam,
                                                     LPARAM lparam,
                                                     LRESULT* result) {
  switch (message) {
    case WM_QUERYENDSESSION: {
      bool prevent = false;
      NotifyQueryEndSession(GetEndSessionReasons(lparam), &prevent);
      *result = prevent ? 0 : 1;
      // A veto is reported as handled, with 0 as the answer that refuses the session's end.
      return prevent;
    }
    case WM_ENDSESSION:
      // Zero means the session is not ending after all, for example because a window refused.
      if (wparam) {
        NotifyEndSession(GetEndSessionReasons(lparam));
      }
      return false;
    case WM_SETTINGCHANGE:
      if (lparam && std::u16string_view(reinterpret_cast<const char16_t*>(
                        lparam)) == kColorSetChanged) {
        ApplyFrameAccentColor(IsActive());
      }
      return false;
    case WM_GETMINMAXINFO:
      ReapplyRestoredBounds();
      return false;
    case WM_GETOBJECT:
      // OBJID_CLIENT is -4 as a 32-bit value and may arrive as 0xFFFFFFFC without sign extension,
      // so only the low 32 bits are compared.
      if (static_cast<LONG>(lparam) == OBJID_CLIENT &&
          !screen_reader_detected_) {
        DetectScreenReader();
      }
      return false;
    case WM_PARENTNOTIFY:
      if (LOWORD(wparam) == WM_CREATE && !first_child_window_) {
        first_child_window_ = reinterpret_cast<HWND>(lparam);
      }
      return false;
    default:
      return false;
  }
}

void WidgetHostWindow::ReapplyRestoredBounds() {
  // Bounds captured for a hidden window stay stored for a later call.
  if (normal_placement_.IsEmpty() || (!IsVisible() && !IsMinimized())) {
    return;
  }
  HWND hwnd = GetAcceleratedWidget();
  WINDOWPLACEMENT placement{};
  placement.length = sizeof(placement);
  // Reading the placement first keeps its show state and flags; only the normal rectangle is
  // replaced.
  if (!GetWindowPlacement(hwnd, &placement)) {
    return;
  }
  // The system wants edges, not a size: x 100, y 50, 800 by 600 becomes {100, 50, 900, 650}.
  placement.rcNormalPosition = {normal_placement_.x(), normal_placement_.y(),
                                normal_placement_.right(),
                                normal_placement_.bottom()};
  // SetWindowPlacement sends messages to this window before it returns, so the flag must be up
  // around the call.
  placement_guard_ = true;
  SetWindowPlacement(hwnd, &placement);
  placement_guard_ = false;
  normal_placement_ = gfx::Rect();
}

void WidgetHostWindow::DetectScreenReader() {
  if (!ScreenReaderRuns()) {
    return;
  }
  screen_reader_detected_ = true;
  content::BrowserAccessibilityState* state =
      content::BrowserAccessibilityState::GetInstance();
  // The mode lasts while the member holds the scoped object; the notification below is sent even
  // when the mode already matched.
  if (state->GetAccessibilityMode() != kScreenReaderMode) {
    accessibility_mode_ = state->CreateScopedModeForProcess(kScreenReaderMode);
  }
  if (AppLifecycle* lifecycle = AppLifecycle::Get()) {
    lifecycle->NotifyAccessibilityChange();
  }
}

}  // namespace vireo
