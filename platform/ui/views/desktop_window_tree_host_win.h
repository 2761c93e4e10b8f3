#ifndef PLATFORM_UI_VIEWS_DESKTOP_WINDOW_TREE_HOST_WIN_H_
#define PLATFORM_UI_VIEWS_DESKTOP_WINDOW_TREE_HOST_WIN_H_

#include <string>
#include <vector>

#include "platform/ui/events/event.h"
#include "platform/ui/gfx/geometry/insets.h"
#include "platform/ui/native_theme/native_theme.h"
#include "platform/win/window_world.h"

namespace views {

class DesktopNativeWidget;
class NativeWidgetDelegate;
struct WidgetInitParams;

// The host of a desktop widget's top-level window: it makes the window and
// handles its messages for the widget. Each hook below has the toolkit's
// own handling as its default, which notes its call in `engine_calls` so
// that a test sees when an override let it run. Owned by its native
// widget; UI thread only.
class DesktopWindowTreeHostWin : public ui::NativeThemeObserver {
 public:
  static constexpr char16_t kWindowClassName[] = u"ToolkitWidgetWindow";

  DesktopWindowTreeHostWin(NativeWidgetDelegate* delegate,
                           DesktopNativeWidget* native_widget);
  DesktopWindowTreeHostWin(const DesktopWindowTreeHostWin&) = delete;
  DesktopWindowTreeHostWin& operator=(const DesktopWindowTreeHostWin&) = delete;
  ~DesktopWindowTreeHostWin() override;

  // Makes the window; its WM_NCCREATE already reaches the hooks.
  void Init(const WidgetInitParams& params);
  // Destroys the window; no message reaches the widget afterwards.
  void CloseNow();
  HWND GetHWND() const { return hwnd_; }
  bool IsMaximized() const;
  bool IsVisible() const;

  // Sees every message first; true when it handled it, with `result`.
  virtual bool PreHandleMSG(UINT message,
                            WPARAM wparam,
                            LPARAM lparam,
                            LRESULT* result);
  // ui::NativeThemeObserver:
  void OnNativeThemeUpdated(ui::NativeTheme* theme) override;
  // Whether the frame is drawn active: the window is the active one.
  virtual bool ShouldPaintAsActive() const;
  // Repaints the frame as `ShouldPaintAsActive` says (a WM_NCACTIVATE).
  void PaintAsActiveChanged();
  // The frame the window manager extends into the client area; false
  // leaves the toolkit's own.
  virtual bool GetDwmFrameInsetsInPixels(gfx::Insets* insets) const;
  // The client area inside the window; false leaves the toolkit's own.
  virtual bool GetClientAreaInsets(gfx::Insets* insets,
                                   int frame_thickness) const;
  // An event of the window's mouse; true when handled. The toolkit's own
  // handling gives it to the widget.
  virtual bool HandleMouseEvent(ui::MouseEvent* event);
  // After the window was shown or hidden; the toolkit's own tells the
  // widget.
  virtual void HandleVisibilityChanged(bool visible);
  virtual void SetAllowScreenshots(bool allowed);
  virtual bool AreScreenshotsAllowed();
  // Whether the widget draws a title-bar overlay over its client area.
  virtual bool ShouldShowTitleBarOverlay() const;
  // Whether the contents of the window may show what lies behind it.
  virtual bool ShouldWindowContentsBeTransparent() const;
  // Whether the window's transparency follows its contents.
  virtual bool ShouldUpdateWindowTransparency() const;
  // Asks for the transparency update whatever the contents are.
  virtual void ForceWindowTransparency();

  // The toolkit's own handlings that ran, oldest first, each by name.
  const std::vector<std::string>& engine_calls() const { return engine_calls_; }
  void ClearEngineCalls() { engine_calls_.clear(); }

 protected:
  NativeWidgetDelegate* delegate() const { return delegate_; }
  DesktopNativeWidget* native_widget() const { return native_widget_; }
  void RecordEngineCall(std::string name) {
    engine_calls_.push_back(std::move(name));
  }

 private:
  static LRESULT WindowProcedure(HWND hwnd,
                                 UINT message,
                                 WPARAM wparam,
                                 LPARAM lparam);
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam);
  // A button went down: the content window's pre-target handlers see the
  // press first.
  void DispatchMousePress(UINT message, LPARAM lparam);
  void UpdateDwmFrame();

  NativeWidgetDelegate* const delegate_;      // Owns the native widget.
  DesktopNativeWidget* const native_widget_;  // Owns this host.
  HWND hwnd_ = nullptr;
  bool remove_standard_frame_ = false;
  bool screenshots_allowed_ = true;
  std::vector<std::string> engine_calls_;
};

}  // namespace views

#endif  // PLATFORM_UI_VIEWS_DESKTOP_WINDOW_TREE_HOST_WIN_H_
