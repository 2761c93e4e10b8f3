/*
 * Owns a widget's native window and turns its messages into calls on the delegate and the native
 * widget. Init creates the window with `this` as creation parameter; WindowProcedure stores that
 * pointer in the window's user data at WM_NCCREATE and routes messages to HandleMessage from then
 * on. There PreHandleMSG has the first say, then the switch, and DefWindowProcW gets what neither
 * finishes. `hwnd_` is set during creation, cleared by CloseNow and tested by the state queries.
 * Sizes go from DIPs to physical pixels, mouse points the other way.
 */
#include "platform/ui/views/desktop_window_tree_host_win.h"

#include <algorithm>
#include <limits>

#include "platform/base/check.h"
#include "platform/ui/display/win/screen_win.h"
#include "platform/ui/gfx/geometry/size.h"
#include "platform/ui/views/widget.h"
#include "platform/win/window_class.h"

namespace views {
namespace {

void RegisterWindowClass(WNDPROC procedure) {
  // The static's initialiser runs on the first call alone, so later windows reuse the class and
  // the first result.
  static const bool registered = [procedure] {
    WNDCLASSEXW record{};
    record.cbSize = sizeof(record);
    record.lpfnWndProc = procedure;
    record.lpszClassName = DesktopWindowTreeHostWin::kWindowClassName;
    return RegisterClassExW(&record) != 0;
  }();
  CHECK(registered) << "the widget window class is registered once";
}

}  // namespace

DesktopWindowTreeHostWin::DesktopWindowTreeHostWin(
    NativeWidgetDelegate* delegate,
    DesktopNativeWidget* native_widget)
    : delegate_(delegate), native_widget_(native_widget) {}

DesktopWindowTreeHostWin::~DesktopWindowTreeHostWin() {
  // The window's user data points at this object, so the window must not outlive it.
  CloseNow();
}

void DesktopWindowTreeHostWin::Init(const WidgetInitParams& params) {
  RegisterWindowClass(&WindowProcedure);
  remove_standard_frame_ = params.remove_standard_frame;
  const DWORD style =
      params.type == WidgetType::kWindow ? WS_OVERLAPPEDWINDOW : WS_POPUP;
  // The bounds are in DIPs and CreateWindowExW takes physical pixels. At scale 1.5, bounds of
  // 800x600 at (101, 50) give a 1200x900 window at (151, 75): the size is rounded, the position
  // cut off.
  const float scale =
      display::win::ScreenWin::GetDisplayNearestPoint(params.bounds.origin())
          .device_scale_factor();
  const gfx::Size size =
      gfx::ScaleToRoundedSize(params.bounds.size(), scale, scale);
  // For these top-level styles the handle passed as parent makes an owner, above which the new
  // window stays.
  HWND owner = params.parent ? params.parent->GetAcceleratedWidget() : nullptr;
  // The window procedure takes the handle at WM_NCCREATE.
  CreateWindowExW(0, kWindowClassName, u"", style,
                  static_cast<int>(params.bounds.x() * scale),
                  static_cast<int>(params.bounds.y() * scale), size.width(),
                  size.height(), owner, nullptr, nullptr, this);
  // The handle comes from WindowProcedure, which runs inside CreateWindowExW; the call's own
  // return value is not used.
  CHECK(hwnd_) << "the widget's window got WM_NCCREATE";
}

void DesktopWindowTreeHostWin::CloseNow() {
  HWND hwnd = hwnd_;
  // Cleared before DestroyWindow, so a CloseNow made during destruction, or the destructor after
  // an earlier CloseNow, finds nothing left to do.
  hwnd_ = nullptr;
  if (hwnd) {
    // Detached first: the window's last messages have no widget to reach.
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    DestroyWindow(hwnd);
  }
}

bool DesktopWindowTreeHostWin::IsMaximized() const {
  return hwnd_ && IsZoomed(hwnd_);
}

bool DesktopWindowTreeHostWin::IsVisible() const {
  return hwnd_ && IsWindowVisible(hwnd_);
}

bool DesktopWindowTreeHostWin::PreHandleMSG(UINT /*message*/,
                                            WPARAM /*wparam*/,
                                            LPARAM /*lparam*/,
                                            LRESULT* /*result*/) {
  // False sends HandleMessage on to its own cases; true would make it return `result` at once.
  return false;
}

void DesktopWindowTreeHostWin::OnNativeThemeUpdated(
    ui::NativeTheme* /*theme*/) {
  RecordEngineCall("OnNativeThemeUpdated");
}

bool DesktopWindowTreeHostWin::ShouldPaintAsActive() const {
  // GetActiveWindow reports the active window of the calling thread, so this must be asked on the
  // window's own thread.
  return hwnd_ && GetActiveWindow() == hwnd_;
}

void DesktopWindowTreeHostWin::PaintAsActiveChanged() {
  RecordEngineCall("PaintAsActiveChanged");
  if (hwnd_) {
    // SendMessageW comes straight back through HandleMessage, whose WM_NCACTIVATE case asks
    // ShouldPaintAsActive again; that second answer, not the value sent, decides how the frame is
    // drawn.
    SendMessageW(hwnd_, WM_NCACTIVATE, ShouldPaintAsActive() ? 1 : 0, 0);
  }
}

bool DesktopWindowTreeHostWin::GetDwmFrameInsetsInPixels(
    gfx::Insets* /*insets*/) const {
  // With no insets, UpdateDwmFrame records its call and leaves the DWM frame alone.
  return false;
}

bool DesktopWindowTreeHostWin::GetClientAreaInsets(
    gfx::Insets* /*insets*/,
    int /*frame_thickness*/) const {
  // With no insets, WM_NCCALCSIZE leaves the proposed rectangle whole.
  return false;
}

bool DesktopWindowTreeHostWin::HandleMouseEvent(ui::MouseEvent* event) {
  const int code = delegate_->OnNativeWidgetMouseEvent(*event);
  RecordEngineCall("HandleMouseEvent(" + std::to_string(code) + ")");
  // The delegate's code is recorded but does not change the answer, so WM_NCRBUTTONUP ends with
  // this call and skips DefWindowProcW.
  return true;
}

void DesktopWindowTreeHostWin::HandleVisibilityChanged(bool visible) {
  delegate_->OnNativeWidgetVisibilityChanged(visible);
}

void DesktopWindowTreeHostWin::SetAllowScreenshots(bool allowed) {
  RecordEngineCall("SetAllowScreenshots");
  // Just the flag read by AreScreenshotsAllowed changes; no call is made on the window.
  screenshots_allowed_ = allowed;
}

bool DesktopWindowTreeHostWin::AreScreenshotsAllowed() {
  return screenshots_allowed_;
}

bool DesktopWindowTreeHostWin::ShouldShowTitleBarOverlay() const {
  return false;
}

bool DesktopWindowTreeHostWin::ShouldWindowContentsBeTransparent() const {
  return false;
}

bool DesktopWindowTreeHostWin::ShouldUpdateWindowTransparency() const {
  return true;
}

void DesktopWindowTreeHostWin::ForceWindowTransparency() {
  RecordEngineCall("ForceWindowTransparency");
}

// static
LRESULT DesktopWindowTreeHostWin::WindowProcedure(HWND hwnd,
                                                  UINT message,
                                                  WPARAM wparam,
                                                  LPARAM lparam) {
  // The last argument of CreateWindowExW arrives here as `lpCreateParams`. Both links are made
  // before the message is handled, since HandleMessage relies on `hwnd_`.
  if (message == WM_NCCREATE && lparam) {
    auto* self = static_cast<DesktopWindowTreeHostWin*>(
        reinterpret_cast<const CREATESTRUCTW*>(lparam)->lpCreateParams);
    if (self) {
      self->hwnd_ = hwnd;
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
  }
  auto* self = reinterpret_cast<DesktopWindowTreeHostWin*>(
      GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // Reached by messages sent before WM_NCCREATE, such as an overlapped window's first
  // WM_GETMINMAXINFO, and by those sent after CloseNow cleared the pointer.
  if (!self) {
    return DefWindowProcW(hwnd, message, wparam, lparam);
  }
  return self->HandleMessage(message, wparam, lparam);
}

LRESULT DesktopWindowTreeHostWin::HandleMessage(UINT message,
                                                WPARAM wparam,
                                                LPARAM lparam) {
  // Kept aside because PreHandleMSG may clear `hwnd_`, while DefWindowProcW still needs a handle.
  HWND hwnd = hwnd_;
  LRESULT result = 0;
  if (PreHandleMSG(message, wparam, lparam, &result)) {
    return result;
  }
  if (!hwnd_) {
    // The hook closed the window.
    return DefWindowProcW(hwnd, message, wparam, lparam);
  }
  switch (message) {
    case WM_NCCALCSIZE:
      // With a nonzero `wparam`, `lparam` points to NCCALCSIZE_PARAMS, whose first member is the
      // window rectangle, so it can be read as a RECT. What is left in it becomes the client area:
      // insets of 8 on the left, right and bottom would turn (0, 0, 800, 600) into (8, 0, 792,
      // 592).
      if (remove_standard_frame_ && wparam) {
        gfx::Insets insets;
        if (lparam && GetClientAreaInsets(&insets, 0)) {
          RECT* rect = reinterpret_cast<RECT*>(lparam);
          rect->left += insets.left();
          rect->top += insets.top();
          rect->right -= insets.right();
          rect->bottom -= insets.bottom();
        }
        return 0;  // The client area covers the rest of the window.
      }
      break;
    case WM_NCACTIVATE:
      // The frame is drawn as the paint-as-active answer says.
      return DefWindowProcW(hwnd, message, ShouldPaintAsActive() ? 1 : 0,
                            lparam);
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
      // The press goes on to DefWindowProcW afterwards, which starts such things as dragging by
      // the caption.
      DispatchMousePress(message, lparam);
      break;
    case WM_NCRBUTTONUP: {
      // The halves are signed: left of the primary monitor x is negative, and 0xFFF6 must read as
      // -10, not 65526.
      POINT point{static_cast<int16_t>(lparam & 0xFFFF),
                  static_cast<int16_t>((lparam >> 16) & 0xFFFF)};
      // Non-client messages carry screen coordinates, while the event wants a point in the client
      // area.
      ScreenToClient(hwnd, &point);
      const float scale = display::win::ScreenWin::GetScaleFactorForHWND(hwnd);
      ui::MouseEvent event(
          ui::EventType::kMouseReleased,
          gfx::Point(static_cast<int>(point.x / scale),
                     static_cast<int>(point.y / scale)),
          static_cast<int>(ui::EF_RIGHT_MOUSE_BUTTON) | ui::EF_IS_NON_CLIENT,
          ui::EF_RIGHT_MOUSE_BUTTON);
      if (HandleMouseEvent(&event)) {
        return 0;
      }
      break;
    }
    case WM_SIZE:
      UpdateDwmFrame();
      break;
    case WM_GETMINMAXINFO:
      if (lparam) {
        // The contents' limits bound the tracking size.
        auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);
        const float scale =
            display::win::ScreenWin::GetScaleFactorForHWND(hwnd);
        // Worked out in double and capped, as a very large limit would not fit a LONG once scaled:
        // at 1.5, 200 gives 300, while 2147483647 stays 2147483647.
        const auto physical = [scale](int dip) {
          return static_cast<LONG>(
              std::min<double>(static_cast<double>(dip) * scale,
                               std::numeric_limits<LONG>::max()));
        };
        const gfx::Size minimum = delegate_->GetNativeWidgetMinimumSize();
        const gfx::Size maximum = delegate_->GetNativeWidgetMaximumSize();
        limits->ptMinTrackSize = {physical(minimum.width()),
                                  physical(minimum.height())};
        // A maximum of 0 means no limit in that direction; the system's default, already in the
        // structure, then stays.
        if (maximum.width() > 0) {
          limits->ptMaxTrackSize.x = physical(maximum.width());
        }
        if (maximum.height() > 0) {
          limits->ptMaxTrackSize.y = physical(maximum.height());
        }
        return 0;
      }
      break;
    case WM_WINDOWPOSCHANGED:
      delegate_->OnNativeWidgetBoundsChanged();
      // DefWindowProcW would answer this message by sending WM_SIZE and WM_MOVE; returning 0 skips
      // that.
      return 0;
    case WM_ACTIVATE: {
      const bool active = LOWORD(wparam) != WA_INACTIVE;
      // The low word is the activation state, the high word the minimised flag. The window is
      // passed as the one gaining activation or the one losing it: state 1 gives (1, window,
      // null), state 0 gives (0, null, window).
      native_widget_->OnActivationChanged(
          static_cast<int>(LOWORD(wparam)),
          active ? native_widget_->native_window() : nullptr,
          active ? nullptr : native_widget_->native_window());
      return 0;
    }
    case WM_CLOSE:
      // The widget decides; it may stay open.
      delegate_->OnNativeWidgetCloseRequested();
      // DefWindowProcW would destroy the window, so the message must stop here.
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

void DesktopWindowTreeHostWin::DispatchMousePress(UINT message, LPARAM lparam) {
  POINT point{static_cast<int16_t>(lparam & 0xFFFF),
              static_cast<int16_t>((lparam >> 16) & 0xFFFF)};
  const bool non_client =
      message == WM_NCLBUTTONDOWN || message == WM_NCRBUTTONDOWN;
  // Client presses already carry client coordinates; converting them as well would shift the point
  // by the window's position.
  if (non_client) {
    ScreenToClient(hwnd_, &point);
  }
  // The default stands for WM_LBUTTONDOWN and WM_NCLBUTTONDOWN.
  int button = ui::EF_LEFT_MOUSE_BUTTON;
  if (message == WM_RBUTTONDOWN || message == WM_NCRBUTTONDOWN) {
    button = ui::EF_RIGHT_MOUSE_BUTTON;
  } else if (message == WM_MBUTTONDOWN) {
    button = ui::EF_MIDDLE_MOUSE_BUTTON;
  }
  const float scale = display::win::ScreenWin::GetScaleFactorForHWND(hwnd_);
  ui::MouseEvent event(ui::EventType::kMousePressed,
                       gfx::Point(static_cast<int>(point.x / scale),
                                  static_cast<int>(point.y / scale)),
                       button | (non_client ? ui::EF_IS_NON_CLIENT : 0),
                       button);
  // Without a native window the press is not dispatched. The event is not read afterwards, so a
  // handler cannot keep the press from DefWindowProcW.
  if (NativeWindow* window = native_widget_->native_window()) {
    window->DispatchToPreTargetHandlers(&event);
  }
}

void DesktopWindowTreeHostWin::UpdateDwmFrame() {
  gfx::Insets insets;
  if (!GetDwmFrameInsetsInPixels(&insets)) {
    RecordEngineCall("UpdateDwmFrame");
    return;
  }
  // MARGINS lists left, right, top, bottom, unlike a RECT; swapping the middle two would compile
  // unnoticed.
  const MARGINS margins{insets.left(), insets.right(), insets.top(),
                        insets.bottom()};
  DwmExtendFrameIntoClientArea(hwnd_, &margins);
}

}  // namespace views
