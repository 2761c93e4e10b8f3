#ifndef SRC_WINDOW_HOST_WINDOW_H_
#define SRC_WINDOW_HOST_WINDOW_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <variant>
#include <vector>

#include "platform/base/memory/weak_ptr.h"
#include "platform/base/observer_list.h"
#include "platform/base/supports_user_data.h"
#include "platform/skia/sk_color.h"
#include "platform/ui/base/accelerators/accelerator.h"
#include "platform/ui/gfx/geometry/point.h"
#include "platform/ui/gfx/geometry/rect.h"
#include "platform/ui/gfx/geometry/size.h"
#include "platform/ui/views/widget.h"
#include "platform/win/window_world.h"
#include "src/bridge/script_dictionary.h"
#include "src/bridge/shared_js_function.h"
#include "src/contents/window_relay.h"
#include "src/window/host_window_observer.h"

namespace content {
class WebContents;
}  // namespace content

namespace gin {
class Arguments;
}

namespace input {
struct NativeWebKeyboardEvent;
}  // namespace input

namespace vireo {

class AppMenuModel;
class TaskbarButtonHost;

// Minimum and maximum size; a dimension of 0 in the maximum is unbounded,
// and a maximum of 0 x 0 no maximum at all.
struct SizeConstraints {
  gfx::Size minimum;
  gfx::Size maximum;

  bool HasMinimum() const {
    return minimum.width() > 0 || minimum.height() > 0;
  }
  bool HasMaximum() const {
    return maximum.width() > 0 || maximum.height() > 0;
  }
  bool operator==(const SizeConstraints& other) const = default;
};

// The frame accent colour a window asks for: none (the system's), on or off,
// or a colour.
using FrameAccentColor = std::variant<std::monostate, bool, SkColor>;

// Answers, for a point in window coordinates, a non-client hit-test code
// (0 for none, 2 for caption). Draggable regions of pages are one.
class HitTestProvider {
 public:
  virtual int NonClientHitTest(const gfx::Point& point) = 0;

 protected:
  virtual ~HitTestProvider() = default;
};

// A native top-level window of the application: the state every window
// shares, the operations the script layer calls, the application of
// creation options in their fixed order, and one notifier per observer
// operation. Listed in the `WindowRegistry` from the end of its constructor
// until its destroyed notice. Owned by its window object; UI thread only.
class HostWindow : public base::SupportsUserData,
                   public views::WidgetDelegate,
                   public WindowRelay {
 public:
  // The native-window property of a widget that names its window.
  static constexpr char kWidgetPropertyName[] = "vireo.host_window";

  // The platform's window for `options`; `parent` may be null and outlives
  // the new window's use of it.
  static std::unique_ptr<HostWindow> Create(const ScriptDictionary& options,
                                            HostWindow* parent);
  // The window kept on `widget`; null when it has none.
  static HostWindow* FromWidget(const views::Widget* widget);

  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;
  ~HostWindow() override;

  // The options that the constructor did not read, in their fixed order.
  void ApplyCreationOptions(const ScriptDictionary& options);

  // The virtual interface.
  virtual void SetRootView(views::View* view) = 0;
  virtual void Close() = 0;
  virtual void CloseNow() = 0;
  virtual void Focus(bool focus) = 0;
  virtual bool IsFocused() const = 0;
  virtual void Show() = 0;
  virtual void ShowInactive() = 0;
  virtual void Hide() = 0;
  virtual bool IsVisible() const = 0;
  virtual bool IsEnabled() const = 0;
  virtual void SetEnabled(bool enable) = 0;
  virtual void Maximize() = 0;
  virtual void Unmaximize() = 0;
  virtual bool IsMaximized() const = 0;
  virtual void Minimize() = 0;
  virtual void Restore() = 0;
  virtual bool IsMinimized() const = 0;
  void SetFullScreen(bool full_screen) override = 0;
  bool IsFullscreen() const override = 0;
  virtual void SetBounds(const gfx::Rect& bounds, bool animate) = 0;
  virtual gfx::Rect GetBounds() const = 0;
  virtual gfx::Size GetContentSize() const = 0;
  virtual gfx::Rect GetContentBounds() const;
  virtual gfx::Rect GetRestoredBounds() const = 0;
  virtual void SetSizeConstraints(const SizeConstraints& constraints);
  virtual SizeConstraints GetSizeConstraints() const;
  virtual void SetContentSizeConstraints(const SizeConstraints& constraints);
  virtual SizeConstraints GetContentSizeConstraints() const;
  virtual void SetResizeAllowed(bool allowed) = 0;
  virtual bool PlaceAbove(const std::string& source_id) = 0;
  virtual void BringToTop() = 0;
  virtual bool IsResizeAllowed() const = 0;
  virtual void SetMoveAllowed(bool allowed) = 0;
  virtual bool IsMoveAllowed() const = 0;
  virtual void SetMinimizeAllowed(bool allowed) = 0;
  virtual bool IsMinimizeAllowed() const = 0;
  virtual void SetMaximizeAllowed(bool allowed) = 0;
  virtual bool IsMaximizeAllowed() const = 0;
  virtual void SetFullScreenAllowed(bool allowed) = 0;
  virtual bool IsFullScreenAllowed() const = 0;
  virtual void SetCloseAllowed(bool allowed) = 0;
  virtual bool IsCloseAllowed() const = 0;
  // `level`: 0 normal, 1 floating, higher the toolkit's levels.
  virtual void SetStackingLevel(int32_t level,
                                const std::string& level_name,
                                int32_t relative_level) = 0;
  virtual int32_t GetStackingLevel() const = 0;
  virtual void CenterOnScreen() = 0;
  virtual void Invalidate() = 0;
  bool IsActive() const override = 0;
  void Activate() override { Focus(true); }
  virtual void FlashTaskbarButton(bool flash) = 0;
  virtual void SetTaskbarHidden(bool hidden) = 0;
  virtual void SetPlainFullScreen(bool full_screen) = 0;
  virtual bool IsPlainFullScreen() const = 0;
  virtual void SetKioskMode(bool kiosk) = 0;
  virtual bool IsKioskMode() const = 0;
  virtual bool IsInTabletMode() const = 0;
  virtual void SetBackgroundColor(SkColor color) = 0;
  virtual SkColor GetBackgroundColor() const = 0;
  virtual void SetShadowEnabled(bool enabled) = 0;
  virtual bool IsShadowEnabled() const = 0;
  virtual void SetOpacity(double opacity) = 0;
  virtual double GetOpacity() const = 0;
  virtual void SetMouseTransparent(bool ignore, bool forward) = 0;
  virtual void SetCaptureExcluded(bool excluded) = 0;
  virtual bool IsCaptureExcluded() const = 0;
  virtual void SetActivatable(bool activatable) = 0;
  virtual bool IsActivatable() const = 0;
  // `menu` may be null; it outlives its use here.
  virtual void SetMenu(AppMenuModel* menu) = 0;
  // A key the window's focus manager (or a page that left it unhandled)
  // reports: whether a menu accelerator of the window took it.
  virtual bool HandleMenuAccelerator(const ui::Accelerator& accelerator);
  // A key event the page in `source` (may be null) left unhandled: the
  // window's accelerators, then its menu bar keys. Nothing by default.
  void HandleKeyboardEvent(
      content::WebContents* /*source*/,
      const input::NativeWebKeyboardEvent& /*event*/) override {}
  v8::Local<v8::Object> GetScriptObject(v8::Isolate* isolate) override;
  views::View* GetContentView() const override;
  bool HasTitleBarOverlay() const override {
    return title_bar_hidden_ && overlay_enabled_;
  }
  virtual void SetParent(HostWindow* parent);
  // "window:<handle>:<capture id>".
  virtual std::string GetCaptureSourceId() const = 0;
  virtual views::NativeWindow* GetNativeView() const = 0;
  virtual views::NativeWindow* GetNativeWindow() const = 0;
  // Null before the native window exists and after it is gone.
  virtual HWND GetAcceleratedWidget() const = 0;
  HWND GetPlatformHandle() const { return GetAcceleratedWidget(); }
  virtual void SetOnAllDesktops(bool visible,
                                bool visible_on_full_screen,
                                bool keep_process_type) = 0;
  virtual bool IsOnAllDesktops() const = 0;
  virtual void SetBackdropMaterial(const std::string& material);
  virtual void SetMenuBarAutoHide(bool auto_hide) = 0;
  virtual bool IsMenuBarAutoHidden() const = 0;
  virtual void SetMenuBarShown(bool shown) = 0;
  virtual bool IsMenuBarShown() const = 0;
  // Whether the system has arranged (snapped) the window.
  virtual bool IsArranged() const = 0;
  virtual void SetAspectRatioLock(double ratio, const gfx::Size& extra_size);
  virtual void NotifyEnterFullScreen();
  virtual void NotifyLeaveFullScreen();
  virtual void SetFrameAccentColor(const FrameAccentColor& color);
  virtual FrameAccentColor GetFrameAccentColor() const;
  virtual void ApplyFrameAccentColor(bool active) = 0;
  // The window's shown modal children keep it disabled; `delta` is +1 when
  // one is shown, -1 when a counted one is hidden or closes.
  virtual void CountShownModalChild(int /*delta*/) {}
  // Changes the title-bar overlay of a living window; failures throw on
  // `args`.
  virtual void SetTitleBarOverlay(const ScriptDictionary& /*options*/,
                                  gin::Arguments* /*args*/) {}
  // The driver of the window's taskbar button; null where there is none.
  virtual TaskbarButtonHost* GetTaskbarButtonHost() { return nullptr; }
  // The icons stay valid while the window lives.
  virtual void SetIcon(HICON /*small_icon*/, HICON /*big_icon*/) {}
  virtual gfx::Rect ContentBoundsToWindowBounds(const gfx::Rect& bounds) const;
  virtual gfx::Rect WindowBoundsToContentBounds(const gfx::Rect& bounds) const;

  // Built on the interface.
  void SetPosition(const gfx::Point& position, bool animate);
  gfx::Point GetPosition() const;
  void SetSize(const gfx::Size& size, bool animate);
  gfx::Size GetSize() const;
  void SetContentSize(const gfx::Size& size, bool animate);
  void SetContentBounds(const gfx::Rect& bounds, bool animate);
  void SetMinimumSize(const gfx::Size& size);
  gfx::Size GetMinimumSize() const;
  void SetMaximumSize(const gfx::Size& size);
  gfx::Size GetMaximumSize() const;
  gfx::Size GetContentMinimumSize() const;
  gfx::Size GetContentMaximumSize() const;
  void SetTitle(const std::string& title);
  std::string GetTitle() const;
  void SetAccessibleTitle(const std::string& title);
  std::string GetAccessibleTitle() const;
  bool IsNormalState() const;
  void SetShape(const std::vector<gfx::Rect>& rects);
  void SetOffsetPair(double first, double second);
  void SetStyleText(const std::string& text);
  // Take the handles and drop them: nothing on this platform uses them.
  void AcceptObjectList(std::vector<IsolateBoundHandle> objects);
  void AcceptObject(IsolateBoundHandle object);
  bool HasTransparentBackground() const;
  bool IsDestroyNotified() const { return destroyed_notified_; }

  void AddHitTestProvider(HitTestProvider* provider);
  void RemoveHitTestProvider(HitTestProvider* provider);
  int NonClientHitTest(const gfx::Point& point);
  // The resize border's code at `point` in the frame view; none (0) by
  // default.
  virtual int FrameResizingBorderHitTest(const gfx::Point& /*point*/) {
    return 0;
  }

  // `source` must stay valid until removed.
  void AddThrottlingSource(ThrottlingSource* source) override;
  void RemoveThrottlingSource(ThrottlingSource* source) override;
  void RecomputeThrottling() override;

  // The two-stage close request of the user, the system or `Close`.
  void RequestClose();

  void StoreOverlayRect(const gfx::Rect& rect) { overlay_rect_ = rect; }
  std::optional<gfx::Rect> GetOverlayRect() const { return overlay_rect_; }

  void AddObserver(HostWindowObserver* observer);
  void RemoveObserver(HostWindowObserver* observer);
  bool HasObserver(const HostWindowObserver* observer) const;

  // The notifiers, one per observer operation.
  void NotifyDestroyedOnce();
  void NotifyQueryEndSession(const std::vector<std::string>& reasons,
                             bool* prevent);
  void NotifyEndSession(const std::vector<std::string>& reasons);
  void NotifyBlur();
  void NotifyFocus();
  void NotifyShow();
  void NotifyHide();
  void NotifyMaximize();
  void NotifyUnmaximize();
  void NotifyMinimize();
  void NotifyRestore();
  void NotifyWillResize(const gfx::Rect& bounds,
                        WindowEdge edge,
                        bool* prevent);
  void NotifyResize();
  void NotifyResized();
  void NotifyWillMove(const gfx::Rect& bounds, bool* prevent);
  void NotifyMove();
  void NotifyMoved();
  void NotifyEnterHtmlFullScreen() override;
  void NotifyLeaveHtmlFullScreen() override;
  void NotifyStackingLevelChanged();
  void NotifySystemContextMenu(int32_t x, int32_t y, bool* prevent);
  void NotifyWindowMessageReceived(uint32_t message,
                                   uint64_t wparam,
                                   int64_t lparam);
  void NotifyAppCommand(std::string_view command);
  void NotifyOverlayRectChanged();

  int32_t window_id() const { return window_id_; }
  views::Widget* widget() const { return widget_.get(); }
  HostWindow* parent() const { return parent_.get(); }
  bool is_modal() const { return modal_; }
  bool is_transparent() const { return transparent_; }
  bool has_frame() const { return has_frame_; }
  bool title_bar_hidden() const { return title_bar_hidden_; }
  bool title_bar_overlay_enabled() const { return overlay_enabled_; }
  int32_t overlay_height() const { return overlay_height_; }
  void set_overlay_height(int32_t height) { overlay_height_ = height; }
  bool larger_than_screen() const { return larger_than_screen_; }
  const std::string& background_material() const {
    return background_material_;
  }
  views::View* root_view() const { return root_view_; }
  const std::string& style_text() const { return style_text_; }
  std::pair<double, double> offset_pair() const { return offset_pair_; }
  base::WeakPtr<HostWindow> GetWeakPtr() { return weak_factory_.GetWeakPtr(); }

 protected:
  // Reads the options of the common state and enters the registry.
  HostWindow(const ScriptDictionary& options, HostWindow* parent);

  void set_root_view(views::View* view) { root_view_ = view; }
  FrameAccentColor& frame_accent_color() { return accent_color_; }

 private:
  // The defaults of the size-constraint operations, without dispatch.
  void StoreSizeConstraints(const SizeConstraints& constraints);
  SizeConstraints ComputeSizeConstraints() const;
  void ApplySizeLimits(const ScriptDictionary& options);

  template <typename Method, typename... Args>
  void NotifyObservers(Method method, Args&&... args);

  bool overlay_enabled_ = false;
  std::optional<SizeConstraints> size_constraints_;
  std::optional<SizeConstraints> content_size_constraints_;
  std::unique_ptr<views::Widget> widget_;
  int32_t window_id_ = 0;
  bool title_bar_hidden_ = false;
  bool transparent_ = false;
  bool larger_than_screen_ = false;
  bool modal_ = false;
  bool has_frame_ = true;
  views::View* root_view_ = nullptr;  // Owned by the window object's view.
  int32_t overlay_height_ = 0;
  bool destroyed_notified_ = false;
  std::pair<double, double> offset_pair_;
  double aspect_ratio_ = 0;
  gfx::Size aspect_extra_size_;
  base::WeakPtr<HostWindow> parent_;
  std::vector<HitTestProvider*> hit_test_providers_;
  base::ObserverList<HostWindowObserver> observers_;
  std::unordered_set<ThrottlingSource*> throttling_sources_;
  std::string style_text_;
  std::string background_material_;
  std::optional<gfx::Rect> overlay_rect_;
  FrameAccentColor accent_color_;
  base::WeakPtrFactory<HostWindow> weak_factory_{this};
};

}  // namespace vireo

#endif  // SRC_WINDOW_HOST_WINDOW_H_
