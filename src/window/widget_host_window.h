#ifndef SRC_WINDOW_WIDGET_HOST_WINDOW_H_
#define SRC_WINDOW_WIDGET_HOST_WINDOW_H_

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/events/event_handler.h"
#include "platform/ui/views/controls/webview/unhandled_keyboard_event_handler.h"
#include "platform/ui/views/widget.h"
#include "src/win/taskbar_button_host.h"
#include "src/window/host_window.h"
#include "src/window/window_root_view.h"

namespace content {
class ScopedAccessibilityMode;
}

namespace vireo {

class CaptionButtonRow;

// The host window on the toolkit's widgets and the Windows API: it owns a
// widget whose native window it styles itself, answers the toolkit as
// widget delegate and observer, and handles the native window's messages
// before the toolkit does. Created by `HostWindow::Create`; UI thread only.
class WidgetHostWindow : public HostWindow,
                         public views::WidgetObserver,
                         public ui::EventHandler {
 public:
  // Window states as the size handling keeps them.
  enum class WindowState {
    kNormal = 1,
    kMinimized = 2,
    kMaximized = 3,
    kFullScreen = 5
  };

  WidgetHostWindow(const ScriptDictionary& options, HostWindow* parent);
  ~WidgetHostWindow() override;

  WindowRootView* window_root_view() { return &root_view_; }
#if defined(VIREO_TESTING)
  // A key as this machine's window would get it: the window itself while
  // one of its views has the focus, else the page, which leaves it
  // unhandled.
  void SendKeyForTesting(const input::NativeWebKeyboardEvent& event);
#endif

  // Physical screen pixels to DIP at the scale of `hwnd`'s display; the
  // origin is converted as a point.
  static gfx::Rect ScreenToDipRect(HWND hwnd, const gfx::Rect& rect);

  // The message handling of the native window; true when `message` was
  // handled, with `result`.
  bool HandleWindowMessage(UINT message,
                           WPARAM wparam,
                           LPARAM lparam,
                           LRESULT* result);
  // Adds `WS_EX_LAYERED` once.
  void EnsureLayered();
  // Gives a frameless window's style the thick frame its options ask for.
  void UpdateThickFrame();
  // The caption buttons a frameless window's title-bar overlay shows; null
  // without them.
  CaptionButtonRow* caption_button_row() const;

  WindowState window_state() const {
    return window_state_;
  }
  bool thick_frame() const {
    return thick_frame_;
  }
  bool rounded_corners() const {
    return rounded_corners_;
  }
  bool mouse_forwarding() const {
    return mouse_forwarding_;
  }
  void set_mouse_forwarding(bool forwarding) {
    mouse_forwarding_ = forwarding;
  }
  HWND first_child_window() const {
    return first_child_window_;
  }
  SkColor overlay_color() const {
    return overlay_color_;
  }
  SkColor overlay_symbol_color() const {
    return overlay_symbol_color_;
  }
  int modal_children() const {
    return modal_children_;
  }

  // HostWindow:
  void SetRootView(views::View* view) override;
  void Close() override;
  void CloseNow() override;
  void Focus(bool focus) override;
  bool IsFocused() const override;
  void Show() override;
  void ShowInactive() override;
  void Hide() override;
  bool IsVisible() const override;
  bool IsEnabled() const override;
  void SetEnabled(bool enable) override;
  void Maximize() override;
  void Unmaximize() override;
  bool IsMaximized() const override;
  void Minimize() override;
  void Restore() override;
  bool IsMinimized() const override;
  void SetFullScreen(bool full_screen) override;
  bool IsFullscreen() const override;
  void SetBounds(const gfx::Rect& bounds, bool animate) override;
  gfx::Rect GetBounds() const override;
  gfx::Size GetContentSize() const override;
  gfx::Rect GetContentBounds() const override;
  gfx::Rect GetRestoredBounds() const override;
  void SetContentSizeConstraints(const SizeConstraints& constraints) override;
  void SetResizeAllowed(bool allowed) override;
  bool PlaceAbove(const std::string& source_id) override;
  void BringToTop() override;
  bool IsResizeAllowed() const override;
  void SetMoveAllowed(bool allowed) override;
  bool IsMoveAllowed() const override;
  void SetMinimizeAllowed(bool allowed) override;
  bool IsMinimizeAllowed() const override;
  void SetMaximizeAllowed(bool allowed) override;
  bool IsMaximizeAllowed() const override;
  void SetFullScreenAllowed(bool allowed) override;
  bool IsFullScreenAllowed() const override;
  void SetCloseAllowed(bool allowed) override;
  bool IsCloseAllowed() const override;
  void SetStackingLevel(int32_t level,
                        const std::string& level_name,
                        int32_t relative_level) override;
  int32_t GetStackingLevel() const override;
  void CenterOnScreen() override;
  void Invalidate() override;
  bool IsActive() const override;
  void FlashTaskbarButton(bool flash) override;
  void SetTaskbarHidden(bool hidden) override;
  void SetPlainFullScreen(bool full_screen) override;
  bool IsPlainFullScreen() const override;
  void SetKioskMode(bool kiosk) override;
  bool IsKioskMode() const override;
  bool IsInTabletMode() const override;
  void SetBackgroundColor(SkColor color) override;
  SkColor GetBackgroundColor() const override;
  void SetShadowEnabled(bool enabled) override;
  bool IsShadowEnabled() const override;
  void SetOpacity(double opacity) override;
  double GetOpacity() const override;
  void SetMouseTransparent(bool ignore, bool forward) override;
  void SetCaptureExcluded(bool excluded) override;
  bool IsCaptureExcluded() const override;
  void SetActivatable(bool activatable) override;
  bool IsActivatable() const override;
  void SetMenu(AppMenuModel* menu) override;
  bool HandleMenuAccelerator(const ui::Accelerator& accelerator) override;
  void HandleKeyboardEvent(content::WebContents* source,
                           const input::NativeWebKeyboardEvent& event) override;
  void SetParent(HostWindow* parent) override;
  std::string GetCaptureSourceId() const override;
  views::NativeWindow* GetNativeView() const override;
  views::NativeWindow* GetNativeWindow() const override;
  HWND GetAcceleratedWidget() const override;
  void SetOnAllDesktops(bool visible,
                        bool visible_on_full_screen,
                        bool keep_process_type) override;
  bool IsOnAllDesktops() const override;
  void SetBackdropMaterial(const std::string& material) override;
  void SetMenuBarAutoHide(bool auto_hide) override;
  bool IsMenuBarAutoHidden() const override;
  void SetMenuBarShown(bool shown) override;
  bool IsMenuBarShown() const override;
  bool IsArranged() const override;
  void SetAspectRatioLock(double ratio, const gfx::Size& extra_size) override;
  void SetFrameAccentColor(const FrameAccentColor& color) override;
  // The colour the frame shows (the chosen one, else the system's accent),
  // or false when there is none.
  FrameAccentColor GetFrameAccentColor() const override;
  // Colours the border, and the caption of a thick frame, on Windows 11.
  void ApplyFrameAccentColor(bool active) override;
  void CountShownModalChild(int delta) override;
  void SetTitleBarOverlay(const ScriptDictionary& options,
                          gin::Arguments* args) override;
  void SetIcon(HICON small_icon, HICON big_icon) override;
  TaskbarButtonHost* GetTaskbarButtonHost() override {
    return &taskbar_host_;
  }
  gfx::Rect ContentBoundsToWindowBounds(const gfx::Rect& bounds) const override;
  gfx::Rect WindowBoundsToContentBounds(const gfx::Rect& bounds) const override;
  int FrameResizingBorderHitTest(const gfx::Point& point) override;

  // views::WidgetDelegate:
  bool CanResize() const override;
  bool CanMaximize() const override;
  bool CanMinimize() const override;
  views::View* GetContentsView() override;
  std::unique_ptr<views::ClientView> CreateClientView(
      views::Widget* widget) override;
  std::unique_ptr<views::NonClientFrameView> CreateNonClientFrameView(
      views::Widget* widget) override;
  bool ShouldDescendIntoChildForEventHandling(
      const gfx::Point& location) override;
  void OnWidgetMove() override;

  // views::WidgetObserver:
  void OnWidgetActivationChanged(views::Widget* widget, bool active) override;
  void OnWidgetBoundsChanged(views::Widget* widget,
                             const gfx::Rect& bounds) override;
  void OnWidgetClosing(views::Widget* widget) override;
  void OnWidgetDestroyed(views::Widget* widget) override;

  // ui::EventHandler, before the window's views: a mouse press forgets a
  // pending Alt, so Alt+click does not toggle the menu bar.
  void OnMouseEvent(ui::MouseEvent* event) override;

 private:
  DWORD GetStyle() const;
  void SetStyle(DWORD style);
  DWORD GetExStyle() const;
  void SetExStyle(DWORD style);
  // Writes the style and lets the system apply the frame change.
  void ApplyStyle(DWORD style);
  // Enables the window exactly when asked to and no modal child is shown.
  void UpdateEnabledState();
  // The modal parent rule: counts this window in its parent once.
  void CountInParent(bool shown);
  void PlaceBehindReferenceWindow();
  gfx::Rect NearestWorkArea() const;
  gfx::Rect CurrentPhysicalRect() const;
  void HandleSizeMessage(WPARAM kind);
  // Back to their normal state after the window was maximized or restored.
  void ResetCaptionButtons();
  // The messages past the window's state, sizing and menus.
  bool HandleSessionAndSystemMessage(UINT message,
                                     WPARAM wparam,
                                     LPARAM lparam,
                                     LRESULT* result);
  // Puts the restored bounds back once the system asks for the size limits.
  void ReapplyRestoredBounds();
  void DetectScreenReader();
  bool HandleSizingMessage(bool sizing, WPARAM edge, LPARAM rect);
  void HandleExitSizeMove();

  WindowRootView root_view_{this};
  views::UnhandledKeyboardEventHandler keyboard_event_handler_;
  // The content until the window object installs its own.
  std::unique_ptr<views::View> default_content_view_;
  SizeConstraints saved_content_constraints_;
  SkColor overlay_color_ = 0;
  SkColor overlay_symbol_color_ = 0;
  WindowState window_state_ = WindowState::kNormal;
  WindowState state_before_minimize_ = WindowState::kNormal;
  // The restored bounds, captured when minimized or maximized.
  gfx::Rect normal_placement_;
  // Set while the window's placement is being applied.
  bool placement_guard_ = false;
  bool screen_reader_detected_ = false;
  std::unique_ptr<::content::ScopedAccessibilityMode> accessibility_mode_;
  bool thick_frame_ = true;
  gfx::Rect saved_bounds_;
  HICON small_icon_ = nullptr;
  HICON big_icon_ = nullptr;
  bool mouse_forwarding_ = false;
  HWND first_child_window_ = nullptr;
  bool layered_ = false;
  bool rounded_corners_ = true;
  bool level_above_reference_ = false;
  bool sizing_ = false;
  bool moving_ = false;
  bool arranged_when_minimized_ = false;
  std::optional<gfx::Rect> pending_bounds_;
  UINT taskbar_button_message_ = 0;
  TaskbarButtonHost taskbar_host_;
  bool wanted_enabled_ = true;
  int modal_children_ = 0;
  bool counted_in_parent_ = false;
  bool use_content_size_ = false;
  bool movable_ = true;
  bool resizable_ = true;
  bool maximizable_ = true;
  bool minimizable_ = true;
  bool full_screenable_ = true;
  bool kiosk_ = false;
  bool menu_bar_shown_before_full_screen_ = false;
  gfx::Size last_size_;
  double opacity_ = 1.0;
  bool widget_destroyed_ = false;
};

// The reasons of `WM_QUERYENDSESSION` or `WM_ENDSESSION` from its second
// parameter.
std::vector<std::string> GetEndSessionReasons(LPARAM lparam);

// Asks the desktop window manager for rounded or square corners (Windows
// 11 and later only).
void SetWindowCornerPreference(WidgetHostWindow* window, bool rounded);

// Adds `window` to the windows whose page sees mouse moves while the window
// ignores the mouse, or removes it; one low-level mouse hook serves them all.
void SetMouseForwarding(WidgetHostWindow* window, bool forward);

}  // namespace vireo

#endif  // SRC_WINDOW_WIDGET_HOST_WINDOW_H_
