/*
 * Answers the window interface from plain fields, so that window logic can be exercised and
 * checked without the system. Overridden setters append to the call log and may write a field; the
 * inline getters read those fields or return constants and leave no trace in the log. A test
 * therefore has two things to check: the sequence of calls and the state they left behind.
 */
#ifndef SRC_WINDOW_TEST_FAKE_HOST_WINDOW_H_
#define SRC_WINDOW_TEST_FAKE_HOST_WINDOW_H_

#include <string>
#include <vector>

#include "src/window/host_window.h"

namespace vireo {

// A host window without a native window: it keeps what it is told, logs
// every call of the virtual interface ("SetBounds(10,20,800,600)") and
// closes as a base window does. Its widget lives inside no window, so that
// the compositor exists. Test builds only; UI thread.
class FakeHostWindow : public HostWindow {
 public:
  // Both arguments have defaults, so a window can be made without options or a parent. The
  // explicit keyword stops a ScriptDictionary from converting to a window silently.
  explicit FakeHostWindow(
      const ScriptDictionary& options = ScriptDictionary(nullptr),
      HostWindow* parent = nullptr);
  ~FakeHostWindow() override;

  // Returns the live list, not a copy: later calls extend it and ClearCalls empties it. Copy it to
  // compare two moments.
  const std::vector<std::string>& calls() const { return calls_; }
  // Empties the log only; bounds, flags and level stay as they were set, which lets a test skip
  // the calls of its own setup.
  void ClearCalls() { calls_.clear(); }

  // HostWindow:
  void SetRootView(views::View* view) override;
  void Close() override;
  void CloseNow() override;
  void Focus(bool focus) override;
  bool IsFocused() const override { return focused_; }
  void Show() override;
  void ShowInactive() override;
  void Hide() override;
  bool IsVisible() const override { return visible_; }
  bool IsEnabled() const override { return enabled_; }
  void SetEnabled(bool enable) override;
  void Maximize() override;
  void Unmaximize() override;
  bool IsMaximized() const override { return maximized_; }
  void Minimize() override;
  void Restore() override;
  bool IsMinimized() const override { return minimized_; }
  void SetFullScreen(bool full_screen) override;
  bool IsFullscreen() const override { return full_screen_; }
  void SetBounds(const gfx::Rect& bounds, bool animate) override;
  gfx::Rect GetBounds() const override { return bounds_; }
  // No frame is subtracted, so the content is as large as the window: 800 by 600 at the start.
  gfx::Size GetContentSize() const override { return bounds_.size(); }
  // Maximize and SetFullScreen leave bounds_ alone, so the current bounds are also the ones to
  // restore to.
  gfx::Rect GetRestoredBounds() const override { return bounds_; }
  void SetSizeConstraints(const SizeConstraints& constraints) override;
  void SetContentSizeConstraints(const SizeConstraints& constraints) override;
  void SetResizeAllowed(bool allowed) override;
  bool PlaceAbove(const std::string& source_id) override;
  void BringToTop() override;
  bool IsResizeAllowed() const override { return resizable_; }
  void SetMoveAllowed(bool allowed) override;
  bool IsMoveAllowed() const override { return movable_; }
  void SetMinimizeAllowed(bool allowed) override;
  // A fixed answer: SetMinimizeAllowed(false) is logged but does not change it. IsMaximizeAllowed
  // behaves alike.
  bool IsMinimizeAllowed() const override { return true; }
  void SetMaximizeAllowed(bool allowed) override;
  bool IsMaximizeAllowed() const override { return true; }
  void SetFullScreenAllowed(bool allowed) override;
  bool IsFullScreenAllowed() const override { return full_screenable_; }
  void SetCloseAllowed(bool allowed) override;
  bool IsCloseAllowed() const override { return closable_; }
  void SetStackingLevel(int32_t level,
                        const std::string& level_name,
                        int32_t relative_level) override;
  int32_t GetStackingLevel() const override { return level_; }
  void CenterOnScreen() override;
  void Invalidate() override;
  // Shares its flag with IsFocused, so Focus(true) makes the window both focused and active.
  bool IsActive() const override { return focused_; }
  void FlashTaskbarButton(bool flash) override;
  void SetTaskbarHidden(bool hidden) override;
  void SetPlainFullScreen(bool full_screen) override;
  bool IsPlainFullScreen() const override { return full_screen_; }
  void SetKioskMode(bool kiosk) override;
  bool IsKioskMode() const override { return kiosk_; }
  bool IsInTabletMode() const override { return false; }
  void SetBackgroundColor(SkColor color) override;
  SkColor GetBackgroundColor() const override { return background_; }
  void SetShadowEnabled(bool enabled) override;
  bool IsShadowEnabled() const override { return true; }
  void SetOpacity(double opacity) override;
  double GetOpacity() const override { return opacity_; }
  void SetMouseTransparent(bool ignore, bool forward) override;
  void SetCaptureExcluded(bool excluded) override;
  bool IsCaptureExcluded() const override { return false; }
  void SetActivatable(bool activatable) override;
  bool IsActivatable() const override { return true; }
  void SetMenu(AppMenuModel* menu) override;
  // The same text for each instance, so it cannot tell two of these windows apart.
  std::string GetCaptureSourceId() const override { return "window:0:0"; }
  views::NativeWindow* GetNativeView() const override { return nullptr; }
  views::NativeWindow* GetNativeWindow() const override { return nullptr; }
  // There is no system window behind this object, so code that needs a handle has to cope with
  // null here.
  HWND GetAcceleratedWidget() const override { return nullptr; }
  void SetOnAllDesktops(bool visible, bool, bool) override;
  bool IsOnAllDesktops() const override { return false; }
  void SetMenuBarAutoHide(bool auto_hide) override;
  bool IsMenuBarAutoHidden() const override { return false; }
  void SetMenuBarShown(bool shown) override;
  bool IsMenuBarShown() const override { return false; }
  bool IsArranged() const override { return false; }
  void ApplyFrameAccentColor(bool active) override;

 private:
  // Takes the text by value and moves it into the list, so the temporary strings the setters build
  // are not copied again.
  void Log(std::string call) { calls_.push_back(std::move(call)); }

  // Oldest call first; the list grows until ClearCalls.
  std::vector<std::string> calls_;
  // Not empty from the start, so layout and content size have a usable area before the first
  // SetBounds.
  gfx::Rect bounds_{0, 0, 800, 600};
  bool visible_ = false;
  bool focused_ = false;
  bool enabled_ = true;
  // This flag and the two after it are independent; several can be true at once, as no setter
  // clears another's flag.
  bool maximized_ = false;
  bool minimized_ = false;
  bool full_screen_ = false;
  // The one permission that a setter here checks: while it is false, SetFullScreen changes
  // nothing.
  bool full_screenable_ = true;
  // Reported back only; SetBounds checks neither this nor movable_.
  bool resizable_ = true;
  bool movable_ = true;
  bool closable_ = true;
  bool kiosk_ = false;
  int32_t level_ = 0;
  SkColor background_ = SK_ColorWHITE;
  double opacity_ = 1.0;
};

}  // namespace vireo

#endif  // SRC_WINDOW_TEST_FAKE_HOST_WINDOW_H_
