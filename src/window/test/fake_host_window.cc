/*
 * Each override first logs its name and arguments as text, then stores the value in a field or
 * passes the call to the base class; several do nothing but log. Because the log entry comes
 * first, calls made from inside a notification or a close appear after the call that caused them.
 * Only showing, hiding and closing notify or act on the widget; the other state changes just set
 * fields.
 */
#include "src/window/test/fake_host_window.h"

#include <cstdio>

namespace vireo {
namespace {

// Writes x, y, width and height without blanks: a rectangle of 800 by 600 at (10, 20) gives
// "10,20,800,600".
std::string Text(const gfx::Rect& rect) {
  return std::to_string(rect.x()) + "," + std::to_string(rect.y()) + "," +
         std::to_string(rect.width()) + "," + std::to_string(rect.height());
}

std::string Text(const gfx::Size& size) {
  return std::to_string(size.width()) + "x" + std::to_string(size.height());
}

// A pointer passed to Text would convert to bool and end up in this overload, so text must be
// joined directly, as SetMenu does.
std::string Text(bool value) {
  return value ? "true" : "false";
}

// Eight upper-case digits with leading zeros, alpha first: SK_ColorWHITE gives "FFFFFFFF". These
// and the closing null fit well within the 16 characters.
std::string Hex(SkColor color) {
  char text[16];
  std::snprintf(text, sizeof(text), "%08X", color);
  return text;
}

}  // namespace

FakeHostWindow::FakeHostWindow(const ScriptDictionary& options,
                               HostWindow* parent)
    : HostWindow(options, parent) {
  // The field initializers have run by now, so a call that Init makes back through the delegate
  // finds the default bounds and flags.
  views::Widget::InitParams params;
  params.delegate = this;
  params.native_widget = new views::InWindowNativeWidget(widget());
  widget()->Init(params);
}

FakeHostWindow::~FakeHostWindow() = default;

void FakeHostWindow::SetRootView(views::View* view) {
  Log("SetRootView");
  set_root_view(view);
}

// Leaves the course of the close to the base class's RequestClose, where CloseNow goes straight to
// the widget.
void FakeHostWindow::Close() {
  Log("Close");
  RequestClose();
}

void FakeHostWindow::CloseNow() {
  Log("CloseNow");
  // The widget is closed first, so whatever NotifyDestroyedOnce reaches runs after that.
  widget()->CloseNow();
  NotifyDestroyedOnce();
}

void FakeHostWindow::Focus(bool focus) {
  Log("Focus(" + Text(focus) + ")");
  // Only the flag changes and nothing is notified; IsFocused and IsActive both read it.
  focused_ = focus;
}

void FakeHostWindow::Show() {
  Log("Show");
  // Set before NotifyShow, so that a listener asking IsVisible already gets true. Hide keeps the
  // same order.
  visible_ = true;
  NotifyShow();
}

void FakeHostWindow::ShowInactive() {
  Log("ShowInactive");
  // Differs from Show only in the logged name, as Show does not set focused_ either.
  visible_ = true;
  NotifyShow();
}

void FakeHostWindow::Hide() {
  Log("Hide");
  visible_ = false;
  NotifyHide();
}

void FakeHostWindow::SetEnabled(bool enable) {
  Log("SetEnabled(" + Text(enable) + ")");
  enabled_ = enable;
}

void FakeHostWindow::Maximize() {
  Log("Maximize");
  // Leaves bounds_ and the other flags alone and sends no notice.
  maximized_ = true;
}

void FakeHostWindow::Unmaximize() {
  Log("Unmaximize");
  maximized_ = false;
}

void FakeHostWindow::Minimize() {
  Log("Minimize");
  minimized_ = true;
}

void FakeHostWindow::Restore() {
  Log("Restore");
  // Clears only the minimized flag: after Maximize, Minimize and Restore the window still counts
  // as maximized.
  minimized_ = false;
}

void FakeHostWindow::SetFullScreen(bool full_screen) {
  Log("SetFullScreen(" + Text(full_screen) + ")");
  // The call is logged even when it is refused here, so the log alone does not show that the state
  // changed.
  if (full_screenable_) {
    full_screen_ = full_screen;
  }
}

void FakeHostWindow::SetBounds(const gfx::Rect& bounds, bool animate) {
  Log("SetBounds(" + Text(bounds) + (animate ? ",animate" : "") + ")");
  // Stored as given, without applying size constraints or notifying. An animated call differs only
  // in its log text, "SetBounds(10,20,800,600,animate)".
  bounds_ = bounds;
}

void FakeHostWindow::SetSizeConstraints(const SizeConstraints& constraints) {
  // Minimum comes before maximum, as in "SetSizeConstraints(200x100,800x600)". The base class then
  // receives the constraints, since no field here holds them.
  Log("SetSizeConstraints(" + Text(constraints.minimum) + "," +
      Text(constraints.maximum) + ")");
  HostWindow::SetSizeConstraints(constraints);
}

void FakeHostWindow::SetContentSizeConstraints(
    const SizeConstraints& constraints) {
  Log("SetContentSizeConstraints(" + Text(constraints.minimum) + "," +
      Text(constraints.maximum) + ")");
  HostWindow::SetContentSizeConstraints(constraints);
}

void FakeHostWindow::SetResizeAllowed(bool allowed) {
  Log("SetResizeAllowed(" + Text(allowed) + ")");
  resizable_ = allowed;
}

bool FakeHostWindow::PlaceAbove(const std::string& source_id) {
  Log("PlaceAbove(" + source_id + ")");
  // The answer is the same for each id, so a caller takes its path for a failed placement.
  return false;
}

void FakeHostWindow::BringToTop() {
  Log("BringToTop");
}

void FakeHostWindow::SetMoveAllowed(bool allowed) {
  Log("SetMoveAllowed(" + Text(allowed) + ")");
  movable_ = allowed;
}

void FakeHostWindow::SetMinimizeAllowed(bool allowed) {
  Log("SetMinimizeAllowed(" + Text(allowed) + ")");
}

void FakeHostWindow::SetMaximizeAllowed(bool allowed) {
  Log("SetMaximizeAllowed(" + Text(allowed) + ")");
}

void FakeHostWindow::SetFullScreenAllowed(bool allowed) {
  Log("SetFullScreenAllowed(" + Text(allowed) + ")");
  full_screenable_ = allowed;
}

void FakeHostWindow::SetCloseAllowed(bool allowed) {
  Log("SetCloseAllowed(" + Text(allowed) + ")");
  closable_ = allowed;
}

void FakeHostWindow::SetStackingLevel(int32_t level,
                                      const std::string& level_name,
                                      int32_t relative_level) {
  Log("SetStackingLevel(" + std::to_string(level) + "," + level_name + "," +
      std::to_string(relative_level) + ")");
  // Only the number is kept for GetStackingLevel; the level name and the relative level can be
  // seen only in the log.
  level_ = level;
}

void FakeHostWindow::CenterOnScreen() {
  Log("CenterOnScreen");
}

void FakeHostWindow::Invalidate() {
  Log("Invalidate");
}

void FakeHostWindow::FlashTaskbarButton(bool flash) {
  Log("FlashTaskbarButton(" + Text(flash) + ")");
}

void FakeHostWindow::SetTaskbarHidden(bool hidden) {
  Log("SetTaskbarHidden(" + Text(hidden) + ")");
}

void FakeHostWindow::SetPlainFullScreen(bool full_screen) {
  Log("SetPlainFullScreen(" + Text(full_screen) + ")");
}

void FakeHostWindow::SetKioskMode(bool kiosk) {
  Log("SetKioskMode(" + Text(kiosk) + ")");
  kiosk_ = kiosk;
}

void FakeHostWindow::SetBackgroundColor(SkColor color) {
  Log("SetBackgroundColor(" + Hex(color) + ")");
  background_ = color;
}

void FakeHostWindow::SetShadowEnabled(bool enabled) {
  Log("SetShadowEnabled(" + Text(enabled) + ")");
}

void FakeHostWindow::SetOpacity(double opacity) {
  // std::to_string writes six decimals, so 0.5 is logged as "SetOpacity(0.500000)". The value is
  // stored without clamping.
  Log("SetOpacity(" + std::to_string(opacity) + ")");
  opacity_ = opacity;
}

void FakeHostWindow::SetMouseTransparent(bool ignore, bool forward) {
  Log("SetMouseTransparent(" + Text(ignore) + "," + Text(forward) + ")");
}

void FakeHostWindow::SetCaptureExcluded(bool excluded) {
  Log("SetCaptureExcluded(" + Text(excluded) + ")");
}

void FakeHostWindow::SetActivatable(bool activatable) {
  Log("SetActivatable(" + Text(activatable) + ")");
}

void FakeHostWindow::SetMenu(AppMenuModel* menu) {
  // Logs only whether there is a menu; the pointer is not kept.
  Log(std::string("SetMenu(") + (menu ? "menu" : "null") + ")");
}

void FakeHostWindow::SetOnAllDesktops(bool visible, bool, bool) {
  // The two unnamed arguments are left out of the log, so calls that differ only in them look
  // alike.
  Log("SetOnAllDesktops(" + Text(visible) + ")");
}

void FakeHostWindow::SetMenuBarAutoHide(bool auto_hide) {
  Log("SetMenuBarAutoHide(" + Text(auto_hide) + ")");
}

void FakeHostWindow::SetMenuBarShown(bool shown) {
  Log("SetMenuBarShown(" + Text(shown) + ")");
}

void FakeHostWindow::ApplyFrameAccentColor(bool active) {
  Log("ApplyFrameAccentColor(" + Text(active) + ")");
}

}  // namespace vireo
