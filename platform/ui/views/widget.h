#ifndef PLATFORM_UI_VIEWS_WIDGET_H_
#define PLATFORM_UI_VIEWS_WIDGET_H_

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/base/observer_list.h"
#include "platform/base/observer_list_types.h"
#include "platform/skia/sk_color.h"
#include "platform/ui/gfx/geometry/insets.h"
#include "platform/ui/gfx/geometry/rect.h"
#include "platform/ui/gfx/geometry/size.h"
#include "platform/ui/views/focus/focus_manager.h"
#include "platform/ui/views/view.h"
#include "platform/win/window_world.h"

namespace ui {
class ColorProvider;
class EventHandler;
class KeyEvent;
class MouseEvent;
}  // namespace ui

namespace views {

class ClientView;
class DesktopWindowTreeHostWin;
class NonClientFrameView;
class Widget;
class WidgetDelegate;
struct WidgetInitParams;

// Decides whether a window may become the active one. A native widget
// stores its own on its content window, under `kActivationDelegateProperty`.
class ActivationDelegate {
 public:
  virtual bool ShouldActivate() const = 0;

 protected:
  virtual ~ActivationDelegate() = default;
};

inline constexpr char kActivationDelegateProperty[] = "activation-delegate";

// The platform side of a widget's window (its content window), with the
// properties others attach to it and the handlers that see its events
// before its views. Owned by its native widget.
class NativeWindow {
 public:
  explicit NativeWindow(HWND hwnd) : hwnd_(hwnd) {}
  // The window's handle; null once the window is gone, or for a widget that
  // lives inside its parent's window.
  HWND GetAcceleratedWidget() const { return hwnd_; }
  void SetHandle(HWND hwnd) { hwnd_ = hwnd; }
  void ClearHandle() { hwnd_ = nullptr; }

  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& GetName() const { return name_; }
  // Null removes the property.
  void SetProperty(const char* key, void* value);
  void* GetProperty(const char* key) const;
  ActivationDelegate* activation_delegate() const {
    return static_cast<ActivationDelegate*>(
        GetProperty(kActivationDelegateProperty));
  }

  // `handler` outlives its registration; added once however often.
  void AddPreTargetHandler(ui::EventHandler* handler);
  void RemovePreTargetHandler(ui::EventHandler* handler);
  bool HasPreTargetHandler(const ui::EventHandler* handler) const;
  // Hands `event` to each pre-target handler, in order of addition.
  void DispatchToPreTargetHandlers(ui::MouseEvent* event);

  // Shadow elevation; unset until set.
  void SetShadowElevation(int elevation) { shadow_elevation_ = elevation; }
  std::optional<int> shadow_elevation() const { return shadow_elevation_; }
  void SetSeeThroughClientBackground(bool see_through) {
    see_through_ = see_through;
  }
  bool see_through_client_background() const { return see_through_; }

 private:
  HWND hwnd_;
  std::string name_;
  std::map<std::string, void*> properties_;
  std::vector<ui::EventHandler*> pre_target_handlers_;
  std::optional<int> shadow_elevation_;
  bool see_through_ = false;
};

// A widget's compositor: what it paints behind everything, and whether it
// slows down in the background.
struct Compositor {
  SkColor background_color = SK_ColorWHITE;
  bool background_throttling = true;
};

enum class ZOrderLevel {
  kNormal = 0,
  kFloatingWindow = 1,
  kFloatingUIElement = 2,
  kSecuritySurface = 3
};

enum class CloseRequestResult { kCanClose, kCannotClose };

// The widget's side as its native widget sees it.
class NativeWidgetDelegate {
 public:
  virtual void OnNativeWidgetBoundsChanged() = 0;
  virtual void OnNativeWidgetActivationChanged(bool active) = 0;
  // The user or the system asks the window to close.
  virtual void OnNativeWidgetCloseRequested() = 0;
  // After the window was shown or hidden.
  virtual void OnNativeWidgetVisibilityChanged(bool visible) = 0;
  // A mouse event of the window, in DIP of the window; the hit-test code
  // of the part that got it.
  virtual int OnNativeWidgetMouseEvent(const ui::MouseEvent& event) = 0;
  // The size limits of the window's contents (DIP); 0 in a maximum
  // dimension leaves it unbounded.
  virtual gfx::Size GetNativeWidgetMinimumSize() const = 0;
  virtual gfx::Size GetNativeWidgetMaximumSize() const = 0;

 protected:
  virtual ~NativeWidgetDelegate() = default;
};

// Where a widget's window lives: its own top-level window (desktop) or
// inside its parent's window (in-window).
class NativeWidget {
 public:
  enum class Kind { kDesktop, kInWindow };

  virtual ~NativeWidget() = default;
  virtual Kind kind() const = 0;
  virtual void InitNativeWidget(const WidgetInitParams& params) = 0;
  // Destroys the window; no message reaches the widget afterwards.
  virtual void CloseNow() = 0;
  virtual NativeWindow* native_window() = 0;
};

enum class WidgetType { kWindow, kPopup, kMenu, kTooltip };

struct WidgetInitParams {
  enum class Ownership { kNativeWidgetOwnsWidget, kClientOwnsWidget };
  enum class WindowOpacity { kInferred, kOpaque, kTranslucent };
  enum class ShadowType { kDefault, kNone, kDrop };
  enum class Activatable { kDefault, kYes, kNo };

  WidgetType type = WidgetType::kWindow;
  Ownership ownership = Ownership::kNativeWidgetOwnsWidget;
  gfx::Rect bounds;                    // DIP.
  WidgetDelegate* delegate = nullptr;  // Not owned; outlives the widget.
  bool remove_standard_frame = false;
  WindowOpacity opacity = WindowOpacity::kInferred;
  ShadowType shadow_type = ShadowType::kDefault;
  Activatable activatable = Activatable::kDefault;
  NativeWindow* parent = nullptr;  // Not owned.
  // Taken over by the widget's `Init`; a desktop one is made when null.
  // The widget's parameters name the one it took.
  NativeWidget* native_widget = nullptr;
  // Taken over by a desktop native widget; a plain one is made when null.
  DesktopWindowTreeHostWin* desktop_window_tree_host = nullptr;
  ZOrderLevel z_order = ZOrderLevel::kNormal;
};

// A top-level window of its own, backed by a window-world window that its
// tree host makes and whose messages the host handles.
class DesktopNativeWidget : public NativeWidget, public ActivationDelegate {
 public:
  explicit DesktopNativeWidget(NativeWidgetDelegate* delegate);
  ~DesktopNativeWidget() override;

  Kind kind() const override { return Kind::kDesktop; }
  // Takes the parameters' tree host, or makes a plain one, and the window.
  void InitNativeWidget(const WidgetInitParams& params) override;
  void CloseNow() override;
  // Null until initialised.
  NativeWindow* native_window() override {
    return initialised_ ? content_window_.get() : nullptr;
  }
  // The window the widget's views live in; made with the native widget,
  // it gets its handle at initialisation.
  NativeWindow* content_window() const { return content_window_.get(); }
  DesktopWindowTreeHostWin* tree_host() const { return tree_host_.get(); }

  // ActivationDelegate: as the parameters said at initialisation.
  bool ShouldActivate() const override { return activatable_; }

  // The window's activation changed: `gained` is this window when it got
  // it, `lost` when it lost it. The toolkit's own handling tells the widget.
  virtual void OnActivationChanged(int reason,
                                   NativeWindow* gained,
                                   NativeWindow* lost);

 protected:
  // Right after the window was made.
  virtual void OnHostCreated() {}
  NativeWidgetDelegate* delegate() const { return delegate_; }

 private:
  NativeWidgetDelegate* const delegate_;  // Owns this native widget.
  std::unique_ptr<DesktopWindowTreeHostWin> tree_host_;
  const std::unique_ptr<NativeWindow> content_window_;
  bool initialised_ = false;
  bool activatable_ = true;
};

// A window inside its parent's window: it has no handle of its own.
class InWindowNativeWidget : public NativeWidget {
 public:
  explicit InWindowNativeWidget(NativeWidgetDelegate* delegate);
  ~InWindowNativeWidget() override;

  Kind kind() const override { return Kind::kInWindow; }
  void InitNativeWidget(const WidgetInitParams& params) override;
  void CloseNow() override {}
  NativeWindow* native_window() override { return &native_window_; }

 private:
  NativeWindow native_window_{nullptr};
};

// Learns what happens to a widget. Every operation does nothing by default.
class WidgetObserver : public base::CheckedObserver {
 public:
  virtual void OnWidgetActivationChanged(Widget* /*widget*/, bool /*active*/) {}
  virtual void OnWidgetBoundsChanged(Widget* /*widget*/,
                                     const gfx::Rect& /*bounds*/) {}
  virtual void OnWidgetVisibilityChanged(Widget* /*widget*/, bool /*visible*/) {
  }
  // Once, when the widget starts to close.
  virtual void OnWidgetClosing(Widget* /*widget*/) {}
  // Once, after its window is gone.
  virtual void OnWidgetDestroyed(Widget* /*widget*/) {}
};

// Answers a widget's questions about its window. Implementations outlive
// their widget.
class WidgetDelegate {
 public:
  WidgetDelegate();
  virtual ~WidgetDelegate();

  void SetTitle(const std::u16string& title);
  const std::u16string& GetWindowTitle() const { return title_; }
  void SetAccessibleTitle(const std::u16string& title) {
    accessible_title_ = title;
  }
  const std::u16string& GetAccessibleWindowTitle() const {
    return accessible_title_;
  }
  // How often the title reached the window: a title equal to the old one
  // does not count.
  int title_updates() const { return title_updates_; }

  virtual bool CanResize() const { return false; }
  virtual bool CanMaximize() const { return false; }
  virtual bool CanMinimize() const { return false; }
  void SetCanActivate(bool can_activate) { can_activate_ = can_activate; }
  virtual bool CanActivate() const { return can_activate_; }

  // The widget's contents: laid into its client view. Not owned by the
  // widget.
  virtual View* GetContentsView() { return nullptr; }
  virtual std::unique_ptr<ClientView> CreateClientView(Widget* widget);
  virtual std::unique_ptr<NonClientFrameView> CreateNonClientFrameView(
      Widget* widget);
  virtual bool ShouldDescendIntoChildForEventHandling(
      const gfx::Point& /*location*/) {
    return true;
  }
  virtual void OnWidgetMove() {}

  Widget* GetWidget() const { return widget_; }

 private:
  friend class Widget;

  std::u16string title_;
  std::u16string accessible_title_;
  int title_updates_ = 0;
  bool can_activate_ = true;
  Widget* widget_ = nullptr;  // Set by the widget's `Init`.
};

// The part of a window that holds its contents, and answers close requests.
class ClientView : public View {
 public:
  VIEWS_DECLARE_METADATA();

  ClientView(Widget* widget, View* contents_view);
  ~ClientView() override;

  // Whether the widget may close now.
  virtual CloseRequestResult OnWindowCloseRequested();
  View* contents_view() const { return contents_view_; }
  void Layout() override;
  // The contents view's limits.
  gfx::Size GetMinimumSize() const override;
  gfx::Size GetMaximumSize() const override;

 private:
  View* const contents_view_;  // Owned by the widget's delegate; may be null.
};

// The window's frame: the area outside the client view, and the conversion
// between window and client bounds (physical pixels).
class NonClientFrameView : public View {
 public:
  VIEWS_DECLARE_METADATA();

  NonClientFrameView();
  ~NonClientFrameView() override;

  // In this view's coordinates (DIP).
  virtual gfx::Rect GetBoundsForClientView() const;
  virtual gfx::Rect GetWindowBoundsForClientBounds(
      const gfx::Rect& client_bounds) const;
  // A hit-test code (0: nowhere, 1: client area).
  virtual int NonClientHitTest(const gfx::Point& point);

  // The frame component of `point` (this view's coordinates) when the
  // resize border lies inside this view by `resize_border`: an edge or
  // corner code, or nowhere (0) off the border. A corner reaches
  // `resize_corner_width` along the horizontal edges and, at the top,
  // `top_resize_corner_height` down the vertical edges
  // (`resize_corner_width` at the bottom). A window that cannot be resized
  // answers the border code (18) on its border.
  int GetHTComponentForFrame(const gfx::Point& point,
                             const gfx::Insets& resize_border,
                             int top_resize_corner_height,
                             int resize_corner_width,
                             bool can_resize) const;
};

// A window of the toolkit: a native window, a tree of views inside it and
// a delegate that answers for it. The client owns it. UI thread only.
class Widget : public NativeWidgetDelegate {
 public:
  using InitParams = WidgetInitParams;
  enum class ShowState { kNormal, kMaximized, kMinimized, kFullscreen };
  enum class FrameType { kDefault, kForceNative };

  Widget();
  ~Widget() override;

  void Init(InitParams params);
  const InitParams& init_params() const { return params_; }

  void Show();
  void ShowInactive();
  // Shows the window in `state` without activating it.
  void ShowWithState(ShowState state);
  void Hide();
  bool IsVisible() const;
  void Activate();
  void Deactivate();
  bool IsActive() const;
  bool CanActivate() const;

  void Maximize();
  void Minimize();
  void Restore();
  bool IsMaximized() const;
  bool IsMinimized() const;
  void SetFullscreen(bool fullscreen);
  bool IsFullscreen() const { return fullscreen_; }

  // DIP.
  void SetBounds(const gfx::Rect& bounds);
  void SetSize(const gfx::Size& size);
  gfx::Rect GetWindowBoundsInScreen() const;
  gfx::Rect GetClientAreaBoundsInScreen() const;
  gfx::Rect GetRestoredBounds() const;
  // Centres a window of `size` (physical pixels) in the work area of its
  // display.
  void CenterWindow(const gfx::Size& size);

  void SetZOrderLevel(ZOrderLevel level);
  ZOrderLevel GetZOrderLevel() const { return z_order_; }
  void SetVisibleOnAllWorkspaces(bool always) { all_workspaces_ = always; }
  bool IsVisibleOnAllWorkspaces() const { return all_workspaces_; }
  void SetShape(std::optional<std::vector<gfx::Rect>> shape) {
    shape_ = std::move(shape);
  }
  const std::optional<std::vector<gfx::Rect>>& shape() const { return shape_; }
  // A ratio of width 0 removes the lock.
  void SetAspectRatio(double width, double height, const gfx::Size& extra_size);
  std::optional<double> aspect_ratio() const { return aspect_ratio_; }
  const gfx::Size& aspect_extra_size() const { return aspect_extra_; }
  // Kept by the desktop tree host when there is one.
  void SetAllowScreenshots(bool allow);
  bool AreScreenshotsAllowed() const;
  void FlashFrame(bool flash);

  void OnSizeConstraintsChanged() { ++size_constraint_changes_; }
  int size_constraint_changes() const { return size_constraint_changes_; }
  void SetFrameType(FrameType type) { frame_type_ = type; }
  FrameType frame_type() const { return frame_type_; }
  void FrameTypeChanged() { ++frame_type_changes_; }

  void SetNativeWindowProperty(const char* name, void* value);
  void* GetNativeWindowProperty(const char* name) const;

  NativeWidget* native_widget() const { return native_widget_.get(); }
  NativeWindow* GetNativeWindow() const;
  NativeWindow* GetNativeView() const { return GetNativeWindow(); }
  // The widget's own window; null for an in-window widget.
  HWND GetHWND() const;
  Compositor* GetCompositor() {
    return native_widget_ ? &compositor_ : nullptr;
  }

  // The colours of the toolkit's theme.
  const ui::ColorProvider* GetColorProvider() const;
  // Tells every view of the widget that the theme changed.
  void ThemeChanged();

  FocusManager* GetFocusManager() { return &focus_manager_; }
  // A key the window itself gets (a view of it has the focus): the
  // accelerators first, then the focused view. True when handled.
  bool OnKeyEvent(const ui::KeyEvent& event);
  const FocusManager* GetFocusManager() const { return &focus_manager_; }

  View* GetRootView() const { return root_view_.get(); }
  ClientView* client_view() const { return client_view_; }
  NonClientFrameView* frame_view() const { return frame_view_; }
  WidgetDelegate* widget_delegate() const { return delegate_; }

  // Asks the client view; a widget that may close closes now.
  void Close();
  // Closes without asking: closing, then destroyed, each heard once.
  void CloseNow();
  bool IsClosed() const { return closed_; }

  void AddObserver(WidgetObserver* observer) {
    observers_.AddObserver(observer);
  }
  void RemoveObserver(WidgetObserver* observer) {
    observers_.RemoveObserver(observer);
  }
  bool HasObserver(const WidgetObserver* observer) const {
    return observers_.HasObserver(observer);
  }

  // The window title changed on the delegate.
  void UpdateWindowTitle();

  // NativeWidgetDelegate:
  void OnNativeWidgetBoundsChanged() override;
  void OnNativeWidgetActivationChanged(bool active) override;
  void OnNativeWidgetCloseRequested() override;
  void OnNativeWidgetVisibilityChanged(bool visible) override;
  int OnNativeWidgetMouseEvent(const ui::MouseEvent& event) override;
  // The client view's limits; none without one.
  gfx::Size GetNativeWidgetMinimumSize() const override;
  gfx::Size GetNativeWidgetMaximumSize() const override;

 private:
  // Null for an in-window widget.
  DesktopWindowTreeHostWin* desktop_tree_host() const;
  // Through the desktop tree host, when there is one.
  void VisibilityChanged(bool visible);
  void LayoutRootView();

  InitParams params_;
  std::unique_ptr<NativeWidget> native_widget_;
  WidgetDelegate* delegate_ = nullptr;  // Not owned; outlives this widget.
  // Before the views, which it outlives.
  FocusManager focus_manager_{this};
  std::unique_ptr<View> root_view_;
  ClientView* client_view_ = nullptr;         // Owned by the root view.
  NonClientFrameView* frame_view_ = nullptr;  // Owned by the root view.
  Compositor compositor_;
  gfx::Rect last_bounds_;
  bool fullscreen_ = false;
  gfx::Rect restore_bounds_;
  ZOrderLevel z_order_ = ZOrderLevel::kNormal;
  bool all_workspaces_ = false;
  std::optional<std::vector<gfx::Rect>> shape_;
  std::optional<double> aspect_ratio_;
  gfx::Size aspect_extra_;
  bool screenshots_allowed_ = true;
  int size_constraint_changes_ = 0;
  FrameType frame_type_ = FrameType::kDefault;
  int frame_type_changes_ = 0;
  std::map<std::string, void*> properties_;
  bool closing_ = false;
  bool closed_ = false;
  base::ObserverList<WidgetObserver> observers_;
};

// The process-wide delegate of the toolkit: decides, among others, which
// native widget each new widget gets. At most one; a new one replaces the
// published one (its owner deletes the old).
class ViewsDelegate {
 public:
  static ViewsDelegate* GetInstance();

  ViewsDelegate();
  ViewsDelegate(const ViewsDelegate&) = delete;
  ViewsDelegate& operator=(const ViewsDelegate&) = delete;
  virtual ~ViewsDelegate();

  // Called for every widget before it is initialised.
  virtual void OnBeforeWidgetInit(WidgetInitParams* /*params*/,
                                  NativeWidgetDelegate* /*delegate*/) {}

  // The icons of windows that have none of their own; null by default.
  virtual HICON GetDefaultWindowIcon() const { return nullptr; }
  virtual HICON GetSmallWindowIcon() const { return nullptr; }

  // The screen edges of a monitor where an auto-hiding taskbar sits.
  enum AutohideEdge : int {
    EDGE_TOP = 1 << 0,
    EDGE_LEFT = 1 << 1,
    EDGE_BOTTOM = 1 << 2,
    EDGE_RIGHT = 1 << 3,
  };
  // The edges of `monitor` as last known; `callback` runs later, once, when
  // they turn out to differ. None by default.
  virtual int GetAppbarAutohideEdges(HMONITOR /*monitor*/,
                                     base::OnceClosure /*callback*/) {
    return 0;
  }
};

}  // namespace views

#endif  // PLATFORM_UI_VIEWS_WIDGET_H_
