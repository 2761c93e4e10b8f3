/*
 * Plugs a host window into the message, theme, frame and capture handling of a desktop widget.
 * Messages come in through PreHandleMSG, which first uses the window's creation and destruction to
 * start and stop theme observation, then offers the message to the host window. The inset, mouse
 * and transparency overrides answer from the host window's present state, and those that use
 * window_ check it for null first. Two settings outlive the call that makes them: the screenshot
 * wish, put into effect while the window is visible, and the forced transparency flag.
 */
#include "src/window/window_tree_host_win.h"

#include "platform/base/win/windows_version.h"
#include "platform/ui/views/widget.h"
#include "src/contents/web_contents_wrapper.h"
#include "src/window/widget_host_window.h"
#include "src/window/window_names.h"

namespace vireo {

namespace names = window_names;

WindowTreeHostWin::WindowTreeHostWin(WidgetHostWindow* window,
                                     views::NativeWidgetDelegate* delegate,
                                     views::DesktopNativeWidget* native_widget)
    : views::DesktopWindowTreeHostWin(delegate, native_widget),
      window_(window) {}

WindowTreeHostWin::~WindowTreeHostWin() {
  // Covers a host destroyed without WM_DESTROY having passed through PreHandleMSG; otherwise the
  // theme singleton would keep a dangling observer.
  if (observing_theme_) {
    ui::NativeTheme::GetInstanceForNativeUi()->RemoveObserver(this);
  }
  window_ = nullptr;
}

// static
bool WindowTreeHostWin::IsWindowsBuildAtLeast19041() {
  return base::win::GetVersion() >= base::win::Version::WIN10_20H1;
}

void WindowTreeHostWin::ApplyDarkTitleBar() {
  const ui::NativeTheme* theme = ui::NativeTheme::GetInstanceForNativeUi();
  // Dark needs both dark colours and no contrast preference. With dark colours and a raised
  // contrast the attribute is set to FALSE, which also undoes an earlier TRUE.
  const BOOL dark =
      theme->ShouldUseDarkColors() &&
              theme->GetPreferredContrast() ==
                  ui::NativeTheme::PreferredContrast::kNoPreference
          ? TRUE
          : FALSE;
  DwmSetWindowAttribute(GetHWND(), DWMWA_USE_IMMERSIVE_DARK_MODE, &dark,
                        sizeof(dark));
}

bool WindowTreeHostWin::PreHandleMSG(UINT message,
                                     WPARAM wparam,
                                     LPARAM lparam,
                                     LRESULT* result) {
  // WM_NCCREATE arrives before the window is shown, so the first title bar painted already has the
  // right colour. The flag keeps the observer from being added twice.
  if (IsWindowsBuildAtLeast19041() && message == WM_NCCREATE) {
    ApplyDarkTitleBar();
    if (!observing_theme_) {
      ui::NativeTheme::GetInstanceForNativeUi()->AddObserver(this);
      observing_theme_ = true;
    }
  } else if (IsWindowsBuildAtLeast19041() && message == WM_DESTROY) {
    if (observing_theme_) {
      ui::NativeTheme::GetInstanceForNativeUi()->RemoveObserver(this);
      observing_theme_ = false;
    }
  }
  // The window exists before its host window finished making it.
  if (!window_ || !window_->GetAcceleratedWidget()) {
    return false;
  }
  return window_->HandleWindowMessage(message, wparam, lparam, result);
}

void WindowTreeHostWin::OnNativeThemeUpdated(ui::NativeTheme* /*theme*/) {
  ApplyDarkTitleBar();
  if (base::win::GetVersion() >= base::win::Version::WIN11) {
    return;
  }
  // Windows 10 repaints the title bar only on an activation change: one
  // drawn the other way, then the real one.
  HWND hwnd = GetHWND();
  // SendMessageW returns once the message is handled, so the override covers just this one
  // repaint, during which ShouldPaintAsActive answers false. An active window is sent 0 and an
  // inactive one 1; PaintAsActiveChanged then runs with the override off, so the true state is
  // what it finds.
  paint_as_active_ = false;
  paint_as_active_override_ = true;
  SendMessageW(hwnd, WM_NCACTIVATE, GetActiveWindow() != hwnd ? 1 : 0, 0);
  if (paint_as_active_override_) {
    paint_as_active_override_ = false;
  }
  PaintAsActiveChanged();
}

bool WindowTreeHostWin::ShouldPaintAsActive() const {
  if (paint_as_active_override_) {
    return paint_as_active_;
  }
  return views::DesktopWindowTreeHostWin::ShouldPaintAsActive();
}

bool WindowTreeHostWin::IsMaximizedWithoutThickFrame() const {
  return window_ && IsMaximized() && !window_->thick_frame();
}

bool WindowTreeHostWin::GetDwmFrameInsetsInPixels(gfx::Insets* insets) const {
  if (!IsMaximizedWithoutThickFrame()) {
    return false;
  }
  // With a background material the answer is false and insets stays untouched.
  const std::string& material = window_->background_material();
  if (!material.empty() && material != names::kNoMaterial) {
    return false;
  }
  *insets = gfx::Insets();
  return true;
}

bool WindowTreeHostWin::GetClientAreaInsets(gfx::Insets* insets,
                                            int /*frame_thickness*/) const {
  if (!IsMaximizedWithoutThickFrame()) {
    return false;
  }
  // With a 4 pixel size frame and 4 pixels of padding, each side is inset by 8.
  const int thickness =
      GetSystemMetrics(SM_CXSIZEFRAME) + GetSystemMetrics(SM_CXPADDEDBORDER);
  *insets = gfx::Insets::TLBR(thickness, thickness, thickness, thickness);
  return true;
}

bool WindowTreeHostWin::HandleMouseEvent(ui::MouseEvent* event) {
  // The frame's right click: the system's context menu unless a listener
  // takes it.
  const bool menu_request =
      event->type() == ui::EventType::kMouseReleased &&
      (event->flags() & ui::EF_IS_NON_CLIENT) &&
      (event->changed_button_flags() & ui::EF_RIGHT_MOUSE_BUTTON);
  if (!menu_request || !window_ || window_->thick_frame()) {
    return views::DesktopWindowTreeHostWin::HandleMouseEvent(event);
  }
  bool prevented = false;
  window_->NotifySystemContextMenu(event->location().x(), event->location().y(),
                                   &prevented);
  if (!prevented) {
    return false;
  }
  // The page gets the click as a client-area one.
  SetDraggableRegionsSuppressed(1);
  // The base result is dropped: once a listener has prevented the menu, the click counts as
  // handled.
  views::DesktopWindowTreeHostWin::HandleMouseEvent(event);
  SetDraggableRegionsSuppressed(0);
  return true;
}

void WindowTreeHostWin::ApplyScreenshotWish() {
  HWND hwnd = GetHWND();
  DWORD affinity = WDA_NONE;
  // A failed query counts as not excluded, so with screenshots disallowed the exclusion is still
  // tried.
  const bool allowed_now =
      !GetWindowDisplayAffinity(hwnd, &affinity) || affinity == WDA_NONE;
  if (allowed_now == screenshots_allowed_) {
    return;
  }
  if (base::win::GetVersion() < base::win::Version::WIN11_22H2 && window_) {
    window_->EnsureLayered();
  }
  SetWindowDisplayAffinity(
      hwnd, screenshots_allowed_ ? WDA_NONE : WDA_EXCLUDEFROMCAPTURE);
}

void WindowTreeHostWin::HandleVisibilityChanged(bool visible) {
  views::DesktopWindowTreeHostWin::HandleVisibilityChanged(visible);
  if (visible) {
    ApplyScreenshotWish();
  }
}

void WindowTreeHostWin::SetAllowScreenshots(bool allowed) {
  if (allowed == screenshots_allowed_) {
    return;
  }
  screenshots_allowed_ = allowed;
  // A hidden window just stores the wish; HandleVisibilityChanged applies it on the next show.
  if (IsVisible()) {
    ApplyScreenshotWish();
  }
}

bool WindowTreeHostWin::AreScreenshotsAllowed() {
  return screenshots_allowed_;
}

bool WindowTreeHostWin::ShouldShowTitleBarOverlay() const {
  return window_ && window_->title_bar_hidden() &&
         window_->title_bar_overlay_enabled();
}

bool WindowTreeHostWin::ShouldWindowContentsBeTransparent() const {
  if (!window_) {
    return false;
  }
  return window_->GetOpacity() < 1.0 || window_->HasTransparentBackground();
}

bool WindowTreeHostWin::ShouldUpdateWindowTransparency() const {
  return transparency_forced_ ||
         (window_ && window_->HasTransparentBackground());
}

void WindowTreeHostWin::ForceWindowTransparency() {
  // Stays set for the rest of this host's life.
  transparency_forced_ = true;
}

}  // namespace vireo
