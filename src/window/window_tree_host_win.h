#ifndef SRC_WINDOW_WINDOW_TREE_HOST_WIN_H_
#define SRC_WINDOW_WINDOW_TREE_HOST_WIN_H_

#include "platform/ui/views/desktop_window_tree_host_win.h"

namespace vireo {

class WidgetHostWindow;

// The tree host of a host window's native window: hands every message to
// the window's own handling, keeps the title bar dark under a dark theme,
// gives a maximised frameless window its insets, turns the frame's right
// click into the window's system-context-menu event, and keeps the window
// out of screen captures when asked. UI thread only.
class WindowTreeHostWin : public views::DesktopWindowTreeHostWin {
 public:
  WindowTreeHostWin(WidgetHostWindow* window,
                    views::NativeWidgetDelegate* delegate,
                    views::DesktopNativeWidget* native_widget);
  ~WindowTreeHostWin() override;

  // views::DesktopWindowTreeHostWin:
  bool PreHandleMSG(UINT message,
                    WPARAM wparam,
                    LPARAM lparam,
                    LRESULT* result) override;
  void OnNativeThemeUpdated(ui::NativeTheme* theme) override;
  bool ShouldPaintAsActive() const override;
  bool GetDwmFrameInsetsInPixels(gfx::Insets* insets) const override;
  bool GetClientAreaInsets(gfx::Insets* insets,
                           int frame_thickness) const override;
  bool HandleMouseEvent(ui::MouseEvent* event) override;
  void HandleVisibilityChanged(bool visible) override;
  void SetAllowScreenshots(bool allowed) override;
  bool AreScreenshotsAllowed() override;
  bool ShouldShowTitleBarOverlay() const override;
  bool ShouldWindowContentsBeTransparent() const override;
  bool ShouldUpdateWindowTransparency() const override;
  void ForceWindowTransparency() override;

 private:
  // Whether dark title bars exist on this build.
  static bool IsWindowsBuildAtLeast19041();
  void ApplyDarkTitleBar();
  bool IsMaximizedWithoutThickFrame() const;
  // Brings the window's display affinity to the wish, if it differs.
  void ApplyScreenshotWish();

  WidgetHostWindow* window_;  // Owns the widget and so this host.
  bool paint_as_active_ = false;
  bool paint_as_active_override_ = false;
  bool screenshots_allowed_ = true;
  bool transparency_forced_ = false;
  bool observing_theme_ = false;
};

}  // namespace vireo

#endif  // SRC_WINDOW_WINDOW_TREE_HOST_WIN_H_
