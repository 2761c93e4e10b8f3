/*
 * Holds the state and rules of an application window that sit above its widget. The constructor
 * reads the options that shape the window and registers it; `ApplyCreationOptions` later runs the
 * setters and shows the window last. Position and size setters end in `SetBounds`, and size limits
 * are kept in window or content form and converted when read. Events go out through the `Notify`
 * methods to the observers, some of which can veto by a shared flag. The destroyed notice is sent
 * once and also takes the window out of the registry.
 */
#include "src/window/host_window.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/base/strings/utf_string_conversions.h"
#include "src/browser/app_lifecycle.h"
#include "src/common/color_util.h"
#include "src/window/tracked_object_map.h"
#include "src/window/window_names.h"
#include "src/window/window_registry.h"

namespace vireo {
namespace {

namespace names = window_names;

// An empty string and the explicit "none" name both mean that there is no material.
bool IsRealMaterial(const std::string& material) {
  return !material.empty() && material != names::kNoMaterial;
}

}  // namespace

// static
HostWindow* HostWindow::FromWidget(const views::Widget* widget) {
  if (!widget || !widget->native_widget()) {
    return nullptr;
  }
  // The cast is unchecked, so whatever is stored under this property name has to be a `HostWindow`
  // pointer.
  return static_cast<HostWindow*>(
      widget->GetNativeWindowProperty(kWidgetPropertyName));
}

HostWindow::HostWindow(const ScriptDictionary& options, HostWindow* parent)
    : widget_(std::make_unique<views::Widget>()) {
  // Ids start at 1 and count up for the life of the process. The counter has no lock, so windows
  // must be made on one thread.
  static int32_t next_window_id = 0;
  window_id_ = ++next_window_id;
  std::string style;
  title_bar_hidden_ = options.Get(names::kTitleBarStyleOption, &style) &&
                      style == names::kHiddenTitleBarStyle;
  options.Get(names::kTransparentOption, &transparent_);
  options.Get(names::kLargerThanScreenOption, &larger_than_screen_);
  // Without a parent the modal option is not even read. The parent is held weakly, so it may be
  // destroyed before this window.
  if (parent) {
    options.Get(names::kModalOption, &modal_);
    parent_ = parent->GetWeakPtr();
  }
  bool frame = true;
  // An explicit false removes the frame. If the option is true or absent, the title bar style
  // decides, so a hidden title bar means no frame even when a frame was asked for.
  has_frame_ = options.Get(names::kFrameOption, &frame) && !frame
                   ? false
                   : !title_bar_hidden_;
  options.Get(names::kBackgroundMaterialOption, &background_material_);
  bool overlay_flag = false;
  v8::Local<v8::Value> overlay_value;
  // The option may be an object or a boolean. An object switches the overlay on by being there,
  // even when empty, and may also give a height; a boolean is only the switch.
  if (options.GetValue(names::kTitleBarOverlayOption, &overlay_value) &&
      overlay_value->IsObject()) {
    ScriptDictionary overlay(options.isolate(), overlay_value.As<v8::Object>());
    overlay_enabled_ = true;
    overlay.Get(names::kOverlayHeightOption, &overlay_height_);
  } else if (options.Get(names::kTitleBarOverlayOption, &overlay_flag)) {
    overlay_enabled_ = overlay_flag;
  }
  // Comes last, so the registry receives a window whose options are already read.
  // `NotifyDestroyedOnce` is the counterpart that removes it.
  WindowRegistry::GetInstance()->Add(this);
}

HostWindow::~HostWindow() {
  // Closes the widget only while this window is still its delegate and it is open, so one that was
  // handed over or closed before is left alone.
  if (widget_ && widget_->widget_delegate() == this && !widget_->IsClosed()) {
    widget_->CloseNow();
  }
  // Covers the paths on which closing has not sent the notice yet; otherwise it does nothing.
  NotifyDestroyedOnce();
}

void HostWindow::ApplyCreationOptions(const ScriptDictionary& options) {
  int32_t x = 0;
  int32_t y = 0;
  bool center = false;
  // A position needs both coordinates. With only one of them given, that one is ignored and the
  // centre option decides.
  if (options.Get(names::kXOption, &x) && options.Get(names::kYOption, &y)) {
    // Twice: the first move may change the scale the second one sees.
    for (int i = 0; i < 2; ++i) {
      gfx::Rect bounds = GetBounds();
      bounds.set_origin(gfx::Point(x, y));
      SetBounds(bounds, false);
    }
  } else if (options.Get(names::kCenterOption, &center) && center) {
    CenterOnScreen();
  }
  ApplySizeLimits(options);
  bool flag = false;
  if (options.Get(names::kClosableOption, &flag)) {
    SetCloseAllowed(flag);
  }
  if (options.Get(names::kMovableOption, &flag)) {
    SetMoveAllowed(flag);
  }
  if (options.Get(names::kHasShadowOption, &flag)) {
    SetShadowEnabled(flag);
  }
  double opacity = 1.0;
  if (options.Get(names::kOpacityOption, &opacity)) {
    SetOpacity(opacity);
  }
  // Only true acts here; false leaves the stacking level as it is.
  if (options.Get(names::kAlwaysOnTopOption, &flag) && flag) {
    SetStackingLevel(1, names::kFloatingLevel, 0);
  }
  bool full_screen = false;
  bool full_screenable = true;
  options.Get(names::kFullScreenOption, &full_screen);
  options.Get(names::kFullScreenableOption, &full_screenable);
  // The permission is set first, so `SetFullScreen` runs with it in place. With neither option
  // given, full screen is allowed but not entered.
  SetFullScreenAllowed(full_screenable);
  if (full_screen) {
    SetFullScreen(true);
  }
  if (options.Get(names::kResizableOption, &flag)) {
    SetResizeAllowed(flag);
  }
  if (options.Get(names::kSkipTaskbarOption, &flag)) {
    SetTaskbarHidden(flag);
  }
  if (options.Get(names::kKioskOption, &flag) && flag) {
    SetKioskMode(true);
  }
  std::string material;
  // Stored before the colour is chosen, because the choice below looks at `background_material_`.
  if (options.Get(names::kBackgroundMaterialOption, &material)) {
    SetBackdropMaterial(material);
  }
  std::string color_text;
  SkColor color = SK_ColorWHITE;
  // A given colour wins, with white standing in for text that does not parse. Without one, a
  // transparent window or one with a material gets a transparent background, since a solid one
  // would cover what should show through.
  if (options.Get(names::kBackgroundColorOption, &color_text)) {
    color = ParseColorString(color_text).value_or(SK_ColorWHITE);
  } else if (transparent_ || IsRealMaterial(background_material_)) {
    color = SK_ColorTRANSPARENT;
  }
  SetBackgroundColor(color);
  std::string title;
  if (!options.Get(names::kTitleOption, &title)) {
    title = AppLifecycle::GetAppName();
  }
  SetTitle(title);
  bool show = true;
  // A missing option counts as true. Showing comes last so that the window first appears with its
  // bounds, colour and title set.
  if (!options.Get(names::kShowOption, &show) || show) {
    Show();
  }
}

void HostWindow::ApplySizeLimits(const ScriptDictionary& options) {
  bool use_content_size = false;
  options.Get(names::kUseContentSizeOption, &use_content_size);
  // The limits are read in the same form, window or content, in which they are stored at the end,
  // so options that are not given keep their current values without a conversion in between.
  SizeConstraints constraints =
      use_content_size ? GetContentSizeConstraints() : GetSizeConstraints();
  int32_t min_width = constraints.minimum.width();
  int32_t min_height = constraints.minimum.height();
  options.Get(names::kMinWidthOption, &min_width);
  options.Get(names::kMinHeightOption, &min_height);
  // Negative minimums are raised to 0.
  constraints.minimum =
      gfx::Size(std::max(min_width, 0), std::max(min_height, 0));

  const gfx::Size current = constraints.maximum;
  // A 0 here stands for no limit. It becomes INT_MAX so that one dimension can be limited while
  // the other stays open.
  int32_t max_width = current.width() == 0 ? INT_MAX : current.width();
  int32_t max_height = current.height() == 0 ? INT_MAX : current.height();
  int32_t given = 0;
  bool any_given = false;
  if (options.Get(names::kMaxWidthOption, &given)) {
    // Anything below 1 lifts the limit on that dimension.
    max_width = given < 1 ? INT_MAX : given;
    any_given = true;
  }
  if (options.Get(names::kMaxHeightOption, &given)) {
    max_height = given < 1 ? INT_MAX : given;
    any_given = true;
  }
  // Giving only a maximum width of 800 to a window without limits stores (800, INT_MAX). With
  // nothing given and no maximum set, the pair stays (0, 0) and does not turn into two INT_MAX
  // values.
  if (any_given || (current.width() != 0 && current.height() != 0)) {
    constraints.maximum = gfx::Size(max_width, max_height);
  }
  if (use_content_size) {
    SetContentSizeConstraints(constraints);
  } else {
    SetSizeConstraints(constraints);
  }
}

gfx::Rect HostWindow::GetContentBounds() const {
  return WindowBoundsToContentBounds(GetBounds());
}

void HostWindow::SetSizeConstraints(const SizeConstraints& constraints) {
  StoreSizeConstraints(constraints);
}

// The limits live in one form at a time. Storing the window form clears the content form, so the
// two cannot contradict each other, and the getters derive whichever is asked for.
void HostWindow::StoreSizeConstraints(const SizeConstraints& constraints) {
  size_constraints_ = constraints;
  content_size_constraints_.reset();
}

SizeConstraints HostWindow::GetSizeConstraints() const {
  return ComputeSizeConstraints();
}

// The stored window form is returned as it is; otherwise the content form is converted on each
// call, so a change in what the conversion adds shows up at the next read. With neither stored,
// the result is a default `SizeConstraints`.
SizeConstraints HostWindow::ComputeSizeConstraints() const {
  if (size_constraints_) {
    return *size_constraints_;
  }
  SizeConstraints constraints;
  if (!content_size_constraints_) {
    return constraints;
  }
  const SizeConstraints& content = *content_size_constraints_;
  // Only limits that are set get converted. An unset size run through the conversion could come
  // out as the size of the frame and so turn into a real limit.
  if (content.HasMaximum()) {
    constraints.maximum =
        ContentBoundsToWindowBounds(gfx::Rect(content.maximum)).size();
  }
  if (content.HasMinimum()) {
    constraints.minimum =
        ContentBoundsToWindowBounds(gfx::Rect(content.minimum)).size();
  }
  return constraints;
}

// The mirror image of `StoreSizeConstraints`: content form in, window form dropped.
void HostWindow::SetContentSizeConstraints(const SizeConstraints& constraints) {
  content_size_constraints_ = constraints;
  size_constraints_.reset();
}

SizeConstraints HostWindow::GetContentSizeConstraints() const {
  if (content_size_constraints_) {
    return *content_size_constraints_;
  }
  SizeConstraints constraints;
  if (!size_constraints_) {
    return constraints;
  }
  if (size_constraints_->HasMaximum()) {
    constraints.maximum =
        WindowBoundsToContentBounds(gfx::Rect(size_constraints_->maximum))
            .size();
  }
  if (size_constraints_->HasMinimum()) {
    constraints.minimum =
        WindowBoundsToContentBounds(gfx::Rect(size_constraints_->minimum))
            .size();
  }
  return constraints;
}

// Prefers the view set as root, then falls back to the widget's own; null when there is no widget
// either.
views::View* HostWindow::GetContentView() const {
  if (root_view_) {
    return root_view_;
  }
  return widget_ ? widget_->GetRootView() : nullptr;
}

v8::Local<v8::Object> HostWindow::GetScriptObject(v8::Isolate* isolate) {
  return TrackedObjectMap::GetWrapperFromUserData(isolate, this);
}

bool HostWindow::HandleMenuAccelerator(const ui::Accelerator& /*accelerator*/) {
  return false;
}

void HostWindow::SetParent(HostWindow* parent) {
  // Null detaches the window from its parent.
  parent_ = parent ? parent->GetWeakPtr() : base::WeakPtr<HostWindow>();
}

void HostWindow::SetBackdropMaterial(const std::string& material) {
  background_material_ = material;
}

void HostWindow::SetAspectRatioLock(double ratio, const gfx::Size& extra_size) {
  aspect_ratio_ = ratio;
  aspect_extra_size_ = extra_size;
}

void HostWindow::NotifyEnterFullScreen() {
  // The overlay rectangle goes out first, so observers already hold the current one when the
  // full-screen event reaches them. Leaving full screen and resizing keep the same order.
  NotifyObservers(&HostWindowObserver::OnOverlayRectChanged, overlay_rect_);
  NotifyObservers(&HostWindowObserver::OnEnterFullScreen);
}

void HostWindow::NotifyLeaveFullScreen() {
  NotifyObservers(&HostWindowObserver::OnOverlayRectChanged, overlay_rect_);
  NotifyObservers(&HostWindowObserver::OnLeaveFullScreen);
}

void HostWindow::SetFrameAccentColor(const FrameAccentColor& color) {
  accent_color_ = color;
}

FrameAccentColor HostWindow::GetFrameAccentColor() const {
  return accent_color_;
}

// This version and its counterpart below count the frame as taking no room, so content and window
// sizes are equal. The size limits pass through both directions, so the two conversions have to
// stay inverse to each other.
gfx::Rect HostWindow::ContentBoundsToWindowBounds(
    const gfx::Rect& bounds) const {
  return bounds;
}

gfx::Rect HostWindow::WindowBoundsToContentBounds(
    const gfx::Rect& bounds) const {
  return bounds;
}

void HostWindow::SetPosition(const gfx::Point& position, bool animate) {
  gfx::Rect bounds = GetBounds();
  bounds.set_origin(position);
  SetBounds(bounds, animate);
}

gfx::Point HostWindow::GetPosition() const {
  return GetBounds().origin();
}

void HostWindow::SetSize(const gfx::Size& size, bool animate) {
  gfx::Rect bounds = GetBounds();
  bounds.set_size(size);
  SetBounds(bounds, animate);
}

gfx::Size HostWindow::GetSize() const {
  return GetBounds().size();
}

void HostWindow::SetContentSize(const gfx::Size& size, bool animate) {
  // Only the size of the converted rectangle is used; the window keeps its present origin.
  const gfx::Size window_size =
      ContentBoundsToWindowBounds(gfx::Rect(size)).size();
  gfx::Rect bounds = GetBounds();
  bounds.set_size(window_size);
  SetBounds(bounds, animate);
}

void HostWindow::SetContentBounds(const gfx::Rect& bounds, bool animate) {
  SetBounds(ContentBoundsToWindowBounds(bounds), animate);
}

// Reads both limits, replaces one and stores the pair, so the maximum survives. Limits held in
// content form are turned into window form by this.
void HostWindow::SetMinimumSize(const gfx::Size& size) {
  SizeConstraints constraints = ComputeSizeConstraints();
  constraints.minimum = size;
  StoreSizeConstraints(constraints);
}

gfx::Size HostWindow::GetMinimumSize() const {
  return ComputeSizeConstraints().minimum;
}

void HostWindow::SetMaximumSize(const gfx::Size& size) {
  SizeConstraints constraints = ComputeSizeConstraints();
  constraints.maximum = size;
  StoreSizeConstraints(constraints);
}

gfx::Size HostWindow::GetMaximumSize() const {
  return ComputeSizeConstraints().maximum;
}

gfx::Size HostWindow::GetContentMinimumSize() const {
  return GetContentSizeConstraints().minimum;
}

gfx::Size HostWindow::GetContentMaximumSize() const {
  // The transparent-window floor of the engine's feature is off here.
  return GetContentSizeConstraints().maximum;
}

void HostWindow::SetTitle(const std::string& title) {
  // Setting the title it already has does nothing.
  if (base::UTF16ToUTF8(GetWindowTitle()) == title) {
    return;
  }
  views::WidgetDelegate::SetTitle(base::UTF8ToUTF16(title));
}

std::string HostWindow::GetTitle() const {
  return base::UTF16ToUTF8(GetWindowTitle());
}

void HostWindow::SetAccessibleTitle(const std::string& title) {
  views::WidgetDelegate::SetAccessibleTitle(base::UTF8ToUTF16(title));
}

std::string HostWindow::GetAccessibleTitle() const {
  return base::UTF16ToUTF8(GetAccessibleWindowTitle());
}

bool HostWindow::IsNormalState() const {
  return !IsMinimized() && !IsMaximized() && !IsFullscreen();
}

void HostWindow::SetShape(const std::vector<gfx::Rect>& rects) {
  widget_->SetShape(rects);
}

void HostWindow::SetOffsetPair(double first, double second) {
  // Kept in reverse order: a call with (3, 7) stores {7, 3}.
  offset_pair_ = {second, first};
}

void HostWindow::SetStyleText(const std::string& text) {
  style_text_ = text;
}

// The handles arrive by value and are released when the call returns; nothing is kept.
void HostWindow::AcceptObjectList(std::vector<IsolateBoundHandle> /*objects*/) {
}

void HostWindow::AcceptObject(IsolateBoundHandle /*object*/) {}

bool HostWindow::HasTransparentBackground() const {
  return transparent_ || IsRealMaterial(background_material_);
}

// A provider is listed once however often it is added, so a single removal is enough. The list
// holds bare pointers, so a provider must be removed before it is destroyed.
void HostWindow::AddHitTestProvider(HitTestProvider* provider) {
  if (std::find(hit_test_providers_.begin(), hit_test_providers_.end(),
                provider) == hit_test_providers_.end()) {
    hit_test_providers_.push_back(provider);
  }
}

void HostWindow::RemoveHitTestProvider(HitTestProvider* provider) {
  std::erase(hit_test_providers_, provider);
}

int HostWindow::NonClientHitTest(const gfx::Point& point) {
  // The resize border is asked before the providers, so the edges of a frameless window stay
  // draggable even where a provider covers them. Code 0 means no answer and lets the next step
  // try.
  if (!has_frame() && IsResizeAllowed()) {
    if (const int code = FrameResizingBorderHitTest(point)) {
      return code;
    }
  }
  // In full screen the providers are not asked, so no part of the window acts as a caption or
  // button.
  if (widget_->IsFullscreen()) {
    return 0;
  }
  // The first provider with a nonzero code wins, in the order they were added.
  for (HitTestProvider* provider : hit_test_providers_) {
    if (const int code = provider->NonClientHitTest(point)) {
      return code;
    }
  }
  return 0;
}

void HostWindow::AddThrottlingSource(ThrottlingSource* source) {
  throttling_sources_.insert(source);
  RecomputeThrottling();
}

void HostWindow::RemoveThrottlingSource(ThrottlingSource* source) {
  throttling_sources_.erase(source);
  RecomputeThrottling();
}

// Runs after each change of the set. A source whose answer changes later has no effect until the
// next run. Without a compositor the set is still kept, and counts at the first run that finds
// one.
void HostWindow::RecomputeThrottling() {
  views::Compositor* compositor = widget_ ? widget_->GetCompositor() : nullptr;
  if (!compositor) {
    return;
  }
  compositor->background_throttling =
      std::all_of(throttling_sources_.begin(), throttling_sources_.end(),
                  [](const ThrottlingSource* source) {
                    return source->AllowsThrottling();
                  });
}

// Closing takes two rounds. A veto in the first is reported to the registry as a cancelled close,
// and the second round is skipped. A veto in the second just ends the call. `CloseNow` runs only
// when both rounds pass.
void HostWindow::RequestClose() {
  bool prevent = false;
  NotifyObservers(&HostWindowObserver::OnCloseRequested, &prevent);
  if (prevent) {
    WindowRegistry::GetInstance()->NotifyCloseCancelled(this);
    return;
  }
  NotifyObservers(&HostWindowObserver::OnClosing, &prevent);
  if (!prevent) {
    CloseNow();
  }
}

void HostWindow::AddObserver(HostWindowObserver* observer) {
  observers_.AddObserver(observer);
}

void HostWindow::RemoveObserver(HostWindowObserver* observer) {
  observers_.RemoveObserver(observer);
}

bool HostWindow::HasObserver(const HostWindowObserver* observer) const {
  return observers_.HasObserver(observer);
}

template <typename Method, typename... Args>
void HostWindow::NotifyObservers(Method method, Args&&... args) {
  // The arguments are passed on as they are and not forwarded, since forwarding would let the
  // first observer move out of them. A `prevent` pointer is shared the same way: a veto does not
  // stop the loop, and later observers see what earlier ones wrote.
  for (HostWindowObserver& observer : observers_) {
    (observer.*method)(args...);
  }
}

void HostWindow::NotifyDestroyedOnce() {
  if (destroyed_notified_) {
    return;
  }
  // Set before the observers run, so a call that comes back here from one of them returns at once.
  destroyed_notified_ = true;
  NotifyObservers(&HostWindowObserver::OnWindowDestroyed);
  // Removed after the notice, so observers can still find the window in the registry while they
  // handle it.
  WindowRegistry::GetInstance()->Remove(this);
}

// Observers can object through `prevent`; the end itself, sent by `NotifyEndSession`, carries no
// such flag.
void HostWindow::NotifyQueryEndSession(const std::vector<std::string>& reasons,
                                       bool* prevent) {
  NotifyObservers(&HostWindowObserver::OnQueryEndSession, reasons, prevent);
}

void HostWindow::NotifyEndSession(const std::vector<std::string>& reasons) {
  NotifyObservers(&HostWindowObserver::OnEndSession, reasons);
}

void HostWindow::NotifyBlur() {
  NotifyObservers(&HostWindowObserver::OnBlur);
}

void HostWindow::NotifyFocus() {
  NotifyObservers(&HostWindowObserver::OnFocus);
}

void HostWindow::NotifyShow() {
  NotifyObservers(&HostWindowObserver::OnShow);
}

void HostWindow::NotifyHide() {
  NotifyObservers(&HostWindowObserver::OnHide);
}

void HostWindow::NotifyMaximize() {
  NotifyObservers(&HostWindowObserver::OnMaximize);
}

void HostWindow::NotifyUnmaximize() {
  NotifyObservers(&HostWindowObserver::OnUnmaximize);
}

void HostWindow::NotifyMinimize() {
  NotifyObservers(&HostWindowObserver::OnMinimize);
}

void HostWindow::NotifyRestore() {
  NotifyObservers(&HostWindowObserver::OnRestore);
}

// The "will" notices for resizing and moving carry the proposed bounds and a veto flag, which the
// caller must set up and read afterwards. The notices that follow the change carry neither.
void HostWindow::NotifyWillResize(const gfx::Rect& bounds,
                                  WindowEdge edge,
                                  bool* prevent) {
  NotifyObservers(&HostWindowObserver::OnWillResize, bounds, edge, prevent);
}

void HostWindow::NotifyResize() {
  NotifyObservers(&HostWindowObserver::OnOverlayRectChanged, overlay_rect_);
  NotifyObservers(&HostWindowObserver::OnResize);
}

void HostWindow::NotifyResized() {
  NotifyObservers(&HostWindowObserver::OnResized);
}

void HostWindow::NotifyWillMove(const gfx::Rect& bounds, bool* prevent) {
  NotifyObservers(&HostWindowObserver::OnWillMove, bounds, prevent);
}

void HostWindow::NotifyMove() {
  NotifyObservers(&HostWindowObserver::OnMove);
}

void HostWindow::NotifyMoved() {
  NotifyObservers(&HostWindowObserver::OnMoved);
}

void HostWindow::NotifyEnterHtmlFullScreen() {
  NotifyObservers(&HostWindowObserver::OnEnterHtmlFullScreen);
}

void HostWindow::NotifyLeaveHtmlFullScreen() {
  NotifyObservers(&HostWindowObserver::OnLeaveHtmlFullScreen);
}

void HostWindow::NotifyStackingLevelChanged() {
  NotifyObservers(&HostWindowObserver::OnStackingLevelChanged);
}

void HostWindow::NotifySystemContextMenu(int32_t x, int32_t y, bool* prevent) {
  NotifyObservers(&HostWindowObserver::OnSystemContextMenu, x, y, prevent);
}

void HostWindow::NotifyWindowMessageReceived(uint32_t message,
                                             uint64_t wparam,
                                             int64_t lparam) {
  NotifyObservers(&HostWindowObserver::OnWindowMessage, message, wparam,
                  lparam);
}

// The view is only borrowed for the call, so an observer that keeps the command has to copy it.
void HostWindow::NotifyAppCommand(std::string_view command) {
  NotifyObservers(&HostWindowObserver::OnAppCommand, command);
}

// Sends the stored rectangle without computing it, so `overlay_rect_` has to be updated first.
void HostWindow::NotifyOverlayRectChanged() {
  NotifyObservers(&HostWindowObserver::OnOverlayRectChanged, overlay_rect_);
}

}  // namespace vireo
