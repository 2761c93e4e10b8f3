/*
 * Ties a tree of views to a Win32 window. Init picks a native widget, builds a root view that
 * holds an optional frame and a client view, and then has the native widget set itself up. Sizes
 * travel the other way: OnNativeWidgetBoundsChanged reads the window's rectangle, lays out root,
 * frame and client in that order, and then tells the observers. SetBounds and
 * GetWindowBoundsInScreen convert between DIP and physical pixels. Closing runs once, through
 * CloseNow, with closing_ as the guard against a second pass.
 */
#include "platform/ui/views/widget.h"

#include <algorithm>
#include <utility>

#include "platform/base/check.h"
#include "platform/ui/color/color_provider.h"
#include "platform/ui/display/win/screen_win.h"
#include "platform/ui/events/event.h"
#include "platform/ui/events/event_handler.h"
#include "platform/ui/views/desktop_window_tree_host_win.h"

namespace views {
namespace {

ViewsDelegate* g_views_delegate = nullptr;

// RECT holds edges, not a size: {10, 20, 110, 70} becomes origin (10, 20) and size 100 x 50.
gfx::Rect FromRECT(const RECT& rect) {
  return gfx::Rect(rect.left, rect.top, rect.right - rect.left,
                   rect.bottom - rect.top);
}

}  // namespace

VIEWS_DEFINE_METADATA(ClientView, View);
VIEWS_DEFINE_METADATA(NonClientFrameView, View);

// NativeWindow

void NativeWindow::SetProperty(const char* key, void* value) {
  // A null value removes the key, so GetProperty answers null for a cleared key just as for one
  // never set. The pointed-to value is not owned and must be freed by whoever set it.
  if (value) {
    properties_[key] = value;
  } else {
    properties_.erase(key);
  }
}

void* NativeWindow::GetProperty(const char* key) const {
  auto it = properties_.find(key);
  return it == properties_.end() ? nullptr : it->second;
}

// Adding a handler twice keeps one entry, so it runs once per event and one removal is enough.
void NativeWindow::AddPreTargetHandler(ui::EventHandler* handler) {
  if (!HasPreTargetHandler(handler)) {
    pre_target_handlers_.push_back(handler);
  }
}

void NativeWindow::RemovePreTargetHandler(ui::EventHandler* handler) {
  std::erase(pre_target_handlers_, handler);
}

bool NativeWindow::HasPreTargetHandler(const ui::EventHandler* handler) const {
  return std::find(pre_target_handlers_.begin(), pre_target_handlers_.end(),
                   handler) != pre_target_handlers_.end();
}

void NativeWindow::DispatchToPreTargetHandlers(ui::MouseEvent* event) {
  // A handler may remove itself (or another) while it runs.
  const std::vector<ui::EventHandler*> handlers = pre_target_handlers_;
  for (ui::EventHandler* handler : handlers) {
    // Looked up again in the live list, because an earlier handler may have removed this one and
    // deleted it. With handlers A and B, if A removes B, B is skipped; a handler added meanwhile
    // waits for the next event.
    if (HasPreTargetHandler(handler)) {
      handler->OnMouseEvent(event);
    }
  }
}

// DesktopNativeWidget

DesktopNativeWidget::DesktopNativeWidget(NativeWidgetDelegate* delegate)
    : delegate_(delegate),
      content_window_(std::make_unique<NativeWindow>(nullptr)) {}

DesktopNativeWidget::~DesktopNativeWidget() {
  CloseNow();
}

void DesktopNativeWidget::InitNativeWidget(const WidgetInitParams& params) {
  // A host passed in the params becomes this object's own; otherwise one is created here. Init
  // must come next, since the content window takes its handle from the host right after it.
  tree_host_.reset(params.desktop_window_tree_host
                       ? params.desktop_window_tree_host
                       : new DesktopWindowTreeHostWin(delegate_, this));
  activatable_ = params.activatable != WidgetInitParams::Activatable::kNo;
  tree_host_->Init(params);
  content_window_->SetHandle(tree_host_->GetHWND());
  initialised_ = true;
  OnHostCreated();
}

// Does nothing before InitNativeWidget. The content window gives up its handle first, so that
// calls arriving while the host tears down do not reach the dying window through it.
void DesktopNativeWidget::CloseNow() {
  if (!initialised_ || !tree_host_) {
    return;
  }
  content_window_->ClearHandle();
  tree_host_->CloseNow();
}

void DesktopNativeWidget::OnActivationChanged(int /*reason*/,
                                              NativeWindow* gained,
                                              NativeWindow* /*lost*/) {
  // Any other window gaining activation, or none at all, is reported as inactive, even if this one
  // was not active before.
  delegate_->OnNativeWidgetActivationChanged(gained == content_window_.get());
}

// InWindowNativeWidget

InWindowNativeWidget::InWindowNativeWidget(NativeWidgetDelegate* /*delegate*/) {
}

InWindowNativeWidget::~InWindowNativeWidget() = default;

void InWindowNativeWidget::InitNativeWidget(
    const WidgetInitParams& /*params*/) {}

// WidgetDelegate

WidgetDelegate::WidgetDelegate() = default;

WidgetDelegate::~WidgetDelegate() = default;

void WidgetDelegate::SetTitle(const std::u16string& title) {
  // An unchanged title is dropped here, so title_updates_ counts real changes only. Without a
  // widget the title is just stored; Init calls UpdateWindowTitle itself once the window exists.
  if (title == title_) {
    return;
  }
  title_ = title;
  ++title_updates_;
  if (widget_) {
    widget_->UpdateWindowTitle();
  }
}

std::unique_ptr<ClientView> WidgetDelegate::CreateClientView(Widget* widget) {
  return std::make_unique<ClientView>(widget, GetContentsView());
}

std::unique_ptr<NonClientFrameView> WidgetDelegate::CreateNonClientFrameView(
    Widget* /*widget*/) {
  // Null means no frame view: the client view then fills the whole root view, and mouse events
  // count as client area.
  return nullptr;
}

// ClientView

ClientView::ClientView(Widget* /*widget*/, View* contents_view)
    : contents_view_(contents_view) {
  // Adding the contents takes them out of any earlier parent, and this view then deletes them
  // unless they are marked owned by client. Null contents leave an empty client view.
  if (contents_view_) {
    AddChildView(contents_view_);
  }
}

ClientView::~ClientView() = default;

CloseRequestResult ClientView::OnWindowCloseRequested() {
  return CloseRequestResult::kCanClose;
}

void ClientView::Layout() {
  if (contents_view_) {
    // The contents get their new size before View::Layout goes down the tree, so their own
    // children are placed within the current bounds.
    contents_view_->SetBoundsRect(GetLocalBounds());
  }
  View::Layout();
}

gfx::Size ClientView::GetMinimumSize() const {
  return contents_view_ ? contents_view_->GetMinimumSize() : gfx::Size();
}

gfx::Size ClientView::GetMaximumSize() const {
  // An empty size means no limit, since 0 leaves a dimension unbounded.
  return contents_view_ ? contents_view_->GetMaximumSize() : gfx::Size();
}

// NonClientFrameView

NonClientFrameView::NonClientFrameView() = default;

NonClientFrameView::~NonClientFrameView() = default;

gfx::Rect NonClientFrameView::GetBoundsForClientView() const {
  // The base frame has no borders, so the client covers it all and GetWindowBoundsForClientBounds
  // returns its input. A subclass that reserves room for a frame needs to change both together, or
  // sizing a window from its client area goes wrong.
  return GetLocalBounds();
}

gfx::Rect NonClientFrameView::GetWindowBoundsForClientBounds(
    const gfx::Rect& client_bounds) const {
  return client_bounds;
}

int NonClientFrameView::NonClientHitTest(const gfx::Point& point) {
  // The 1 is the same value that OnNativeWidgetMouseEvent uses for the client area; a point
  // outside gives 0.
  return GetLocalBounds().Contains(point) ? 1 : 0;
}

int NonClientFrameView::GetHTComponentForFrame(const gfx::Point& point,
                                               const gfx::Insets& resize_border,
                                               int top_resize_corner_height,
                                               int resize_corner_width,
                                               bool can_resize) const {
  const int x = point.x();
  const int y = point.y();
  if (!GetLocalBounds().Contains(point)) {
    return HTNOWHERE;
  }
  const int w = width();
  const int h = height();
  // Take a 100 x 80 frame with 4 wide borders, corner height 10 and corner width 16. Point (2, 5)
  // is on the left edge with y below 10, so HTTOPLEFT; (2, 70) is past 80 - 16 = 64, so
  // HTBOTTOMLEFT; (2, 40) is HTLEFT. Along the top, (10, 1) is still HTTOPLEFT, while (50, 1) is
  // HTTOP.
  const bool left = x < resize_border.left();
  const bool right = x >= w - resize_border.right();
  const bool top = y < resize_border.top();
  const bool bottom = y >= h - resize_border.bottom();
  int component = HTNOWHERE;
  // The side edges are tested first, so a point on both a side and the top or bottom is settled
  // here. The lower corners reach up the sides by resize_corner_width, the upper ones by their own
  // height.
  if (left || right) {
    if (y < top_resize_corner_height) {
      component = left ? HTTOPLEFT : HTTOPRIGHT;
    } else if (y >= h - resize_corner_width) {
      component = left ? HTBOTTOMLEFT : HTBOTTOMRIGHT;
    } else {
      component = left ? HTLEFT : HTRIGHT;
    }
  } else if (top || bottom) {
    if (x < resize_corner_width) {
      component = top ? HTTOPLEFT : HTBOTTOMLEFT;
    } else if (x >= w - resize_corner_width) {
      component = top ? HTTOPRIGHT : HTBOTTOMRIGHT;
    } else {
      component = top ? HTTOP : HTBOTTOM;
    }
  }
  // Inside the borders the answer is HTNOWHERE too, the same as outside the view, so a caller
  // cannot tell the two apart by this value.
  if (component == HTNOWHERE) {
    return HTNOWHERE;
  }
  // A window that cannot be resized still reports its edge, but as HTBORDER, which starts no
  // sizing drag in Windows.
  return can_resize ? component : HTBORDER;
}

// Widget

Widget::Widget() = default;

Widget::~Widget() {
  // Closing comes first, while the view tree and native widget still stand for the observers to
  // look at. The root then loses its widget before it is deleted.
  CloseNow();
  if (root_view_) {
    root_view_->SetRootWidget(nullptr);
  }
  root_view_.reset();
}

void Widget::Init(InitParams params) {
  CHECK(!native_widget_) << "a widget is initialised once";
  // The views delegate may change the params, so it runs before anything is read from them, the
  // choice of native widget included.
  if (ViewsDelegate* views_delegate = ViewsDelegate::GetInstance()) {
    views_delegate->OnBeforeWidgetInit(&params, this);
  }
  native_widget_.reset(params.native_widget ? params.native_widget
                                            : new DesktopNativeWidget(this));
  // From here on it names the widget's own native widget, which it owns.
  params.native_widget = native_widget_.get();
  params_ = params;
  delegate_ = params.delegate;
  if (delegate_) {
    // Set before the delegate is asked for its views, so that it can already reach its widget
    // while creating them.
    delegate_->widget_ = this;
  }
  z_order_ = params.z_order;
  root_view_ = std::make_unique<View>();
  root_view_->set_owned_by_client();
  std::unique_ptr<NonClientFrameView> frame =
      delegate_ ? delegate_->CreateNonClientFrameView(this) : nullptr;
  if (frame) {
    frame_view_ = root_view_->AddChildView(std::move(frame));
  }
  client_view_ = root_view_->AddChildView(
      delegate_ ? delegate_->CreateClientView(this)
                : std::make_unique<ClientView>(this, nullptr));
  // The tree is complete and attached before the native widget starts up, because that one holds
  // this widget as its delegate and may call back into it. The title and the first layout follow,
  // as both need the window.
  root_view_->SetRootWidget(this);
  native_widget_->InitNativeWidget(params_);
  UpdateWindowTitle();
  OnNativeWidgetBoundsChanged();
}

void Widget::Show() {
  ShowWithState(ShowState::kNormal);
  // ShowWithState uses SW_SHOWNA for the normal state, which shows without activating; activation
  // is a separate step so that CanActivate can refuse it.
  Activate();
}

void Widget::ShowInactive() {
  if (HWND hwnd = GetHWND()) {
    ShowWindow(hwnd, SW_SHOWNOACTIVATE);
  }
  VisibilityChanged(true);
}

void Widget::ShowWithState(ShowState state) {
  HWND hwnd = GetHWND();
  if (!hwnd) {
    return;
  }
  switch (state) {
    case ShowState::kMaximized:
      ShowWindow(hwnd, SW_MAXIMIZE);
      break;
    case ShowState::kMinimized:
      ShowWindow(hwnd, SW_SHOWMINNOACTIVE);
      break;
    default:
      ShowWindow(hwnd, SW_SHOWNA);
      break;
  }
  VisibilityChanged(true);
}

void Widget::Hide() {
  HWND hwnd = GetHWND();
  if (!hwnd) {
    return;
  }
  // Activation is given up before the window disappears, so a hidden window does not stay the
  // active one.
  if (IsActive()) {
    SetActiveWindow(nullptr);
  }
  ShowWindow(hwnd, SW_HIDE);
  VisibilityChanged(false);
}

bool Widget::IsVisible() const {
  return GetHWND() && IsWindowVisible(GetHWND());
}

bool Widget::CanActivate() const {
  // The content window's activation delegate decides when it has one.
  NativeWindow* window = GetNativeWindow();
  ActivationDelegate* activation =
      window ? window->activation_delegate() : nullptr;
  // An activation delegate replaces the activatable param altogether: if it agrees, a widget
  // created with kNo passes this test. The widget delegate can still refuse afterwards.
  if (activation ? !activation->ShouldActivate()
                 : params_.activatable == InitParams::Activatable::kNo) {
    return false;
  }
  return !delegate_ || delegate_->CanActivate();
}

void Widget::Activate() {
  if (GetHWND() && CanActivate()) {
    SetActiveWindow(GetHWND());
  }
}

void Widget::Deactivate() {
  if (IsActive()) {
    SetActiveWindow(nullptr);
  }
}

bool Widget::IsActive() const {
  // Without the handle test, a widget with no window would count as active whenever the thread has
  // no active window, as null would equal null.
  return GetHWND() && GetActiveWindow() == GetHWND();
}

void Widget::Maximize() {
  if (HWND hwnd = GetHWND()) {
    ShowWindow(hwnd, SW_MAXIMIZE);
  }
}

void Widget::Minimize() {
  if (HWND hwnd = GetHWND()) {
    ShowWindow(hwnd, SW_MINIMIZE);
  }
}

void Widget::Restore() {
  if (HWND hwnd = GetHWND()) {
    ShowWindow(hwnd, SW_RESTORE);
  }
}

bool Widget::IsMaximized() const {
  return GetHWND() && IsZoomed(GetHWND());
}

bool Widget::IsMinimized() const {
  return GetHWND() && IsIconic(GetHWND());
}

void Widget::SetFullscreen(bool fullscreen) {
  if (fullscreen == fullscreen_ || !GetHWND()) {
    return;
  }
  if (fullscreen) {
    // Saved before SetBounds overwrites the window's rectangle; leaving fullscreen goes back to
    // exactly this. The early return above keeps a repeated request from saving the fullscreen
    // bounds instead.
    restore_bounds_ = GetWindowBoundsInScreen();
    fullscreen_ = true;
    SetBounds(
        display::win::ScreenWin::GetDisplayNearestWindow(GetHWND()).bounds());
    return;
  }
  fullscreen_ = false;
  SetBounds(restore_bounds_);
}

void Widget::SetBounds(const gfx::Rect& bounds) {
  HWND hwnd = GetHWND();
  if (!hwnd) {
    return;
  }
  const gfx::Rect physical =
      display::win::ScreenWin::DIPToScreenRect(hwnd, bounds);
  // SWP_NOZORDER makes Windows ignore the null insert-after handle, so moving a widget neither
  // raises nor activates it.
  SetWindowPos(hwnd, nullptr, physical.x(), physical.y(), physical.width(),
               physical.height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

void Widget::SetSize(const gfx::Size& size) {
  SetBounds(gfx::Rect(GetWindowBoundsInScreen().origin(), size));
}

gfx::Rect Widget::GetWindowBoundsInScreen() const {
  HWND hwnd = GetHWND();
  RECT rect{};
  // An empty rectangle stands for no window as well as for a failed query.
  if (!hwnd || !GetWindowRect(hwnd, &rect)) {
    return gfx::Rect();
  }
  return display::win::ScreenWin::ScreenToDIPRect(hwnd, FromRECT(rect));
}

gfx::Rect Widget::GetClientAreaBoundsInScreen() const {
  const gfx::Rect window = GetWindowBoundsInScreen();
  if (!client_view_) {
    return window;
  }
  // The client view is a direct child of the root, which sits at the window's origin, so adding
  // the offsets is enough. A window at (100, 50) with a client at (8, 30) gives (108, 80).
  const gfx::Rect& client = client_view_->bounds();
  return gfx::Rect(window.x() + client.x(), window.y() + client.y(),
                   client.width(), client.height());
}

gfx::Rect Widget::GetRestoredBounds() const {
  // Fullscreen here is a plain resize that Windows knows nothing of, so its stored normal position
  // could be the fullscreen one.
  if (fullscreen_) {
    return restore_bounds_;
  }
  HWND hwnd = GetHWND();
  WINDOWPLACEMENT placement{};
  // GetWindowPlacement fails unless the length is filled in beforehand.
  placement.length = sizeof(placement);
  if (!hwnd || !GetWindowPlacement(hwnd, &placement)) {
    return gfx::Rect();
  }
  return display::win::ScreenWin::ScreenToDIPRect(
      hwnd, FromRECT(placement.rcNormalPosition));
}

void Widget::CenterWindow(const gfx::Size& size) {
  HWND hwnd = GetHWND();
  if (!hwnd) {
    return;
  }
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &info);
  const gfx::Rect work = FromRECT(info.rcWork);
  const int x = work.x() + (work.width() - size.width()) / 2;
  const int y = work.y() + (work.height() - size.height()) / 2;
  SetWindowPos(hwnd, nullptr, x, y, size.width(), size.height(),
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void Widget::SetZOrderLevel(ZOrderLevel level) {
  z_order_ = level;
  if (HWND hwnd = GetHWND()) {
    // The zero position and size are ignored because of SWP_NOMOVE and SWP_NOSIZE; only the
    // topmost state changes. Every level but kNormal maps to topmost.
    SetWindowPos(hwnd,
                 level == ZOrderLevel::kNormal ? HWND_NOTOPMOST : HWND_TOPMOST,
                 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

void Widget::SetAspectRatio(double width,
                            double height,
                            const gfx::Size& extra_size) {
  aspect_extra_ = extra_size;
  // Written as negated comparisons so that NaN, like zero and negative values, clears the ratio.
  // Valid input is stored as width over height: 16 and 9 give about 1.78.
  if (!(width > 0) || !(height > 0)) {
    aspect_ratio_.reset();
    return;
  }
  aspect_ratio_ = width / height;
}

void Widget::FlashFrame(bool flash) {
  HWND hwnd = GetHWND();
  if (!hwnd) {
    return;
  }
  // The count is the largest unsigned value, so flashing goes on until a call with false stops it.
  // A timeout of 0 uses the system's default blink rate.
  FLASHWINFO info{sizeof(FLASHWINFO), hwnd, flash ? FLASHW_ALL : FLASHW_STOP,
                  flash ? 0xFFFFFFFFu : 0u, 0};
  FlashWindowEx(&info);
}

void Widget::SetNativeWindowProperty(const char* name, void* value) {
  if (value) {
    properties_[name] = value;
  } else {
    properties_.erase(name);
  }
}

void* Widget::GetNativeWindowProperty(const char* name) const {
  auto it = properties_.find(name);
  return it == properties_.end() ? nullptr : it->second;
}

NativeWindow* Widget::GetNativeWindow() const {
  return native_widget_ ? native_widget_->native_window() : nullptr;
}

// Null before Init and when the native widget has no window; the Win32 calls in this class test
// for that first.
HWND Widget::GetHWND() const {
  NativeWindow* window = GetNativeWindow();
  return window ? window->GetAcceleratedWidget() : nullptr;
}

void Widget::Close() {
  if (closing_) {
    return;
  }
  // A refusal leaves closing_ unset, so a later Close asks the client view again. CloseNow skips
  // the question.
  if (client_view_ && client_view_->OnWindowCloseRequested() ==
                          CloseRequestResult::kCannotClose) {
    return;
  }
  CloseNow();
}

void Widget::CloseNow() {
  if (closing_ || !native_widget_) {
    return;
  }
  // Set before the observers run, so one that calls Close or CloseNow in response returns at once.
  // A widget that was never initialised does not get here and notifies nobody.
  closing_ = true;
  for (WidgetObserver& observer : observers_) {
    observer.OnWidgetClosing(this);
  }
  native_widget_->CloseNow();
  closed_ = true;
  for (WidgetObserver& observer : observers_) {
    observer.OnWidgetDestroyed(this);
  }
}

const ui::ColorProvider* Widget::GetColorProvider() const {
  return ui::ColorProvider::GetDefault();
}

bool Widget::OnKeyEvent(const ui::KeyEvent& event) {
  // False from the focus manager means it used up the event, so it is reported as handled.
  if (!focus_manager_.OnKeyEvent(event)) {
    return true;
  }
  // Read after the focus manager has run, since it may have moved the focus. Only key presses go
  // on to the view; a release ends up unhandled.
  View* focused = focus_manager_.GetFocusedView();
  return focused && event.type() == ui::EventType::kKeyPressed &&
         focused->OnKeyPressed(event);
}

void Widget::ThemeChanged() {
  if (root_view_) {
    root_view_->PropagateThemeChanged();
  }
}

void Widget::UpdateWindowTitle() {
  // The window world keeps a copy, for those who list windows by title.
  NativeWindow* window = GetNativeWindow();
  if (window && window->GetAcceleratedWidget() && delegate_) {
    SetWindowTextW(window->GetAcceleratedWidget(),
                   delegate_->GetWindowTitle().c_str());
  }
}

void Widget::OnNativeWidgetBoundsChanged() {
  const gfx::Rect bounds = GetWindowBoundsInScreen();
  // Layout runs even when the bounds are the same, whereas observers hear of real changes only.
  LayoutRootView();
  if (bounds == last_bounds_) {
    return;
  }
  const bool moved = bounds.origin() != last_bounds_.origin();
  // Stored before the observers are called, so that a nested call with the same bounds stops at
  // the comparison above.
  last_bounds_ = bounds;
  for (WidgetObserver& observer : observers_) {
    observer.OnWidgetBoundsChanged(this, bounds);
  }
  if (moved && delegate_) {
    delegate_->OnWidgetMove();
  }
}

DesktopWindowTreeHostWin* Widget::desktop_tree_host() const {
  // The kind test is what makes the static_cast valid. Before Init, and for other kinds of native
  // widget, the result is null.
  return native_widget_ &&
                 native_widget_->kind() == NativeWidget::Kind::kDesktop
             ? static_cast<DesktopNativeWidget*>(native_widget_.get())
                   ->tree_host()
             : nullptr;
}

void Widget::SetAllowScreenshots(bool allow) {
  screenshots_allowed_ = allow;
  if (DesktopWindowTreeHostWin* host = desktop_tree_host()) {
    host->SetAllowScreenshots(allow);
  }
}

bool Widget::AreScreenshotsAllowed() const {
  DesktopWindowTreeHostWin* host = desktop_tree_host();
  // The host's answer counts when there is one; the stored flag serves widgets without a host.
  return host ? host->AreScreenshotsAllowed() : screenshots_allowed_;
}

void Widget::VisibilityChanged(bool visible) {
  // A desktop widget hands the change to its host and stops here; only a widget without a host
  // notifies its observers directly.
  if (DesktopWindowTreeHostWin* host = desktop_tree_host()) {
    host->HandleVisibilityChanged(visible);
    return;
  }
  OnNativeWidgetVisibilityChanged(visible);
}

void Widget::OnNativeWidgetVisibilityChanged(bool visible) {
  for (WidgetObserver& observer : observers_) {
    observer.OnWidgetVisibilityChanged(this, visible);
  }
}

int Widget::OnNativeWidgetMouseEvent(const ui::MouseEvent& event) {
  // The event goes where the frame's hit test places it.
  constexpr int kClient = 1;
  // The result is a hit-test code, not a handled flag.
  return frame_view_ ? frame_view_->NonClientHitTest(event.location())
                     : kClient;
}

gfx::Size Widget::GetNativeWidgetMinimumSize() const {
  return client_view_ ? client_view_->GetMinimumSize() : gfx::Size();
}

gfx::Size Widget::GetNativeWidgetMaximumSize() const {
  return client_view_ ? client_view_->GetMaximumSize() : gfx::Size();
}

void Widget::OnNativeWidgetActivationChanged(bool active) {
  for (WidgetObserver& observer : observers_) {
    observer.OnWidgetActivationChanged(this, active);
  }
}

void Widget::OnNativeWidgetCloseRequested() {
  // Goes through Close rather than CloseNow, so the client view can still refuse.
  Close();
}

void Widget::LayoutRootView() {
  if (!root_view_) {
    return;
  }
  const gfx::Rect window = GetWindowBoundsInScreen();
  root_view_->SetBoundsRect(gfx::Rect(window.size()));
  if (frame_view_) {
    // The frame needs its new bounds before it is asked for the client's, because
    // GetBoundsForClientView works from the frame's size. It shares the root's origin, so the
    // answer needs no conversion.
    frame_view_->SetBoundsRect(root_view_->GetLocalBounds());
    // The frame's own parts (caption buttons among them) follow its size.
    frame_view_->Layout();
  }
  if (client_view_) {
    client_view_->SetBoundsRect(frame_view_
                                    ? frame_view_->GetBoundsForClientView()
                                    : root_view_->GetLocalBounds());
    client_view_->Layout();
  }
}

// ViewsDelegate

// static
ViewsDelegate* ViewsDelegate::GetInstance() {
  return g_views_delegate;
}

ViewsDelegate::ViewsDelegate() {
  // The newest instance takes over; the pointer does not own it.
  g_views_delegate = this;
}

ViewsDelegate::~ViewsDelegate() {
  // Cleared only by the current instance, so destroying an older one does not unset its successor.
  if (g_views_delegate == this) {
    g_views_delegate = nullptr;
  }
}

}  // namespace views
