/*
 * Backs a host window with a toolkit widget and its Win32 handle. Construction reads the script
 * options, creates the widget, sets the window styles and then the size, because later steps need
 * the handle and frame that earlier ones made. Afterwards system messages enter through
 * HandleWindowMessage, which keeps the window state, the drag flags and the minimize history up to
 * date and turns them into notices for the base class. WindowsFrameView asks the window for its
 * bounds, modes and overlay settings to answer hit tests and to lay out the caption buttons.
 * Windows that ignore the mouse but want its moves share one process-wide hook.
 */
#include "src/window/widget_host_window.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <unordered_set>

#include "platform/base/i18n/rtl.h"
#include "platform/base/logging.h"
#include "platform/base/no_destructor.h"
#include "platform/base/win/windows_version.h"
#include "platform/content/public/browser/browser_accessibility_state.h"
#include "platform/content/public/common/input/native_web_keyboard_event.h"
#include "platform/gin/arguments.h"
#include "platform/ui/display/win/screen_win.h"
#include "platform/ui/events/event.h"
#include "platform/win/current_user_registry.h"
#include "platform/win/taskbar_list3.h"
#include "src/bridge/method_binding.h"
#include "src/common/color_util.h"
#include "src/win/system_colors_names.h"
#include "src/win/win_names.h"
#include "src/window/caption_button_row.h"
#include "src/window/window_names.h"
#include "src/window/window_native_widget.h"
#include "src/window/window_registry.h"

namespace vireo {
namespace {

namespace names = window_names;

// Makes Windows recompute the frame after a style change while size, position, stacking and
// activation stay as they are.
constexpr UINT kSwpFrameChanged = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER |
                                  SWP_NOACTIVATE | SWP_FRAMECHANGED |
                                  SWP_NOOWNERZORDER;  // 0x237
static_assert(kSwpFrameChanged == 0x237);
// SWP_NOZORDER is left out here and in kSwpBehind, so the insert-after handle given to
// SetWindowPos takes effect.
constexpr UINT kSwpTopShow =
    SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_SHOWWINDOW;  // 0x53
static_assert(kSwpTopShow == 0x53);
constexpr UINT kSwpBehind = SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE;  // 0x13
static_assert(kSwpBehind == 0x13);
constexpr int kInactiveShadowElevation = 8;
// 214748364: large enough to act as no limit, yet far enough below INT_MAX that adding a frame or
// a menu bar to it cannot overflow.
constexpr int32_t kLargerThanScreenLimit = INT_MAX / 10;
constexpr UINT kWmInitMenu = WM_INITMENU;

// RECT stores its right and bottom edges, gfx::Rect a size: {10, 20, 110, 70} becomes x 10, y 20,
// 100 by 50. ToRECT goes the other way.
gfx::Rect FromRECT(const RECT& rect) {
  return gfx::Rect(rect.left, rect.top, rect.right - rect.left,
                   rect.bottom - rect.top);
}

RECT ToRECT(const gfx::Rect& rect) {
  return {rect.x(), rect.y(), rect.right(), rect.bottom()};
}

// A COLORREF has red in its lowest byte and no alpha, so 0xFF112233 becomes 0x332211. The alpha of
// the colour is lost.
COLORREF ToColorRef(SkColor color) {
  return SkColorGetR(color) | (SkColorGetG(color) << 8) |
         (SkColorGetB(color) << 16);
}

// The toolkit's form of a page's key event.
ui::KeyEvent ToKeyEvent(const input::NativeWebKeyboardEvent& event) {
  using blink::WebInputEvent;
  const int modifiers = event.GetModifiers();
  int flags = ui::EF_NONE;
  if (modifiers & WebInputEvent::kShiftKey) {
    flags |= ui::EF_SHIFT_DOWN;
  }
  if (modifiers & WebInputEvent::kControlKey) {
    flags |= ui::EF_CONTROL_DOWN;
  }
  if (modifiers & WebInputEvent::kAltKey) {
    flags |= ui::EF_ALT_DOWN;
  }
  if (modifiers & WebInputEvent::kMetaKey) {
    flags |= ui::EF_COMMAND_DOWN;
  }
  if (modifiers & WebInputEvent::kAltGrKey) {
    flags |= ui::EF_ALTGR_DOWN;
  }
  // The cast works because the toolkit's key codes have the values of the Windows virtual keys.
  const auto code = static_cast<ui::KeyboardCode>(event.windows_key_code);
  // A character event carries the first UTF-16 unit of its text. Of the other types, key-up
  // becomes a release and the rest a press, so raw and plain key-down events look alike to the
  // focus manager.
  if (event.GetType() == WebInputEvent::kChar) {
    return ui::KeyEvent::Char(event.text[0], code, flags);
  }
  return ui::KeyEvent(event.GetType() == WebInputEvent::kKeyUp
                          ? ui::EventType::kKeyReleased
                          : ui::EventType::kKeyPressed,
                      code, flags);
}

// The user's accent colour as the system keeps it, in its low 24 bits; the
// system's default colour when it cannot be read.
DWORD SystemAccentColorRef() {
  DWORD value = 0;
  if (!ReadCurrentUserRegistryDword(system_colors_names::kAccentKey,
                                    system_colors_names::kAccentValue,
                                    &value)) {
    return DWMWA_COLOR_DEFAULT;
  }
  // The value is already laid out as a COLORREF, so it can go straight into a DWM attribute once
  // the top byte is off; GetFrameAccentColor converts the same value with FromColorRef.
  return value & 0xFFFFFF;
}

// Undoes ToColorRef and makes the colour opaque: 0x332211 becomes 0xFF112233.
SkColor FromColorRef(DWORD color) {
  return 0xFF000000 | ((color & 0xFF) << 16) | (color & 0xFF00) |
         ((color >> 16) & 0xFF);
}

// Maps a material name to the DWM system backdrop type. An unlisted name gives 0, which leaves the
// choice to the system. SetBackdropMaterial relies on real materials starting at 2, with 0 and 1
// drawing none that it has to make room for.
DWORD BackdropType(const std::string& material) {
  if (material == names::kNoMaterial) {
    return 1;
  }
  if (material == names::kMainWindowMaterial) {
    return 2;
  }
  if (material == names::kTransientWindowMaterial) {
    return 3;
  }
  if (material == names::kTabbedWindowMaterial) {
    return 4;
  }
  return 0;
}

// The names of application commands, by number.
std::string_view AppCommandName(unsigned command) {
  // The position in the table is the command number Windows sends, so entries must keep their
  // order: 1 is "browser-backward" and 14 is "media-play-pause". Numbers from 15 up fall back to
  // "unknown".
  static constexpr std::string_view kNames[] = {
      "unknown",
      "browser-backward",
      "browser-forward",
      "browser-refresh",
      "browser-stop",
      "browser-search",
      "browser-favorites",
      "browser-home",
      "volume-mute",
      "volume-down",
      "volume-up",
      "media-nexttrack",
      "media-previoustrack",
      "media-stop",
      "media-play-pause",
  };
  return command < std::size(kNames) ? kNames[command] : kNames[0];
}

// The client view of every host window: the window decides on closing.
class WindowClientView : public views::ClientView {
 public:
  VIEWS_DECLARE_METADATA();

  WindowClientView(views::Widget* widget,
                   views::View* contents,
                   HostWindow* window)
      : views::ClientView(widget, contents), window_(window) {}

  // The widget is refused here because RequestClose runs the window's own closing procedure.
  // Allowing it as well would close the widget without waiting for that decision.
  views::CloseRequestResult OnWindowCloseRequested() override {
    window_->RequestClose();
    return views::CloseRequestResult::kCannotClose;
  }

 private:
  HostWindow* const window_;  // Owns the widget and so this view.
};

VIEWS_DEFINE_METADATA(WindowClientView, views::ClientView);

// The frame of a host window: converts between window and client bounds
// with the window world's frame of the window's styles. A frameless window
// has no frame, and its resize border answers nothing yet.
class WindowsFrameView : public views::NonClientFrameView {
 public:
  VIEWS_DECLARE_METADATA();

  // The caption row is created here or not at all, so overlay mode must be settled before the
  // widget builds its frame. The view tree owns the row, and the member just points at it.
  explicit WindowsFrameView(WidgetHostWindow* window) : window_(window) {
    if (InOverlayMode()) {
      caption_row_ = AddChildView(std::make_unique<CaptionButtonRow>(
          window_, CaptionColors{window_->overlay_color(),
                                 window_->overlay_symbol_color()}));
    }
  }

  CaptionButtonRow* caption_row() const { return caption_row_; }

  // Gets the client area as the offset between the window's and the content's screen bounds.
  // WindowBoundsToContentBounds has taken the menu bar off the height, so the bar is added back.
  // With a window of 800 by 600 at (100, 100), a frame of 8 at the sides and bottom and 31 on top,
  // and a bar of 20, the content is 784 by 541 and the result is (8, 31), 784 by 561.
  gfx::Rect GetBoundsForClientView() const override {
    if (!window_->has_frame()) {
      return GetLocalBounds();
    }
    const gfx::Rect window = window_->GetBounds();
    const gfx::Rect content = window_->WindowBoundsToContentBounds(window);
    // The client area holds the menu bar above the content.
    const int bar = window_->IsMenuBarShown()
                        ? window_->window_root_view()->GetMenuBarHeight()
                        : 0;
    return gfx::Rect(content.x() - window.x(), content.y() - window.y(),
                     content.width(), content.height() + bar);
  }

  // ContentBoundsToWindowBounds passes physical pixels, which is why the frame is computed for the
  // window's DPI with no scaling here. The menu argument is FALSE because the menu bar is a view
  // inside the client area, not a system menu.
  gfx::Rect GetWindowBoundsForClientBounds(
      const gfx::Rect& client_bounds) const override {
    HWND hwnd = window_->GetAcceleratedWidget();
    if (!window_->has_frame() || !hwnd) {
      return client_bounds;
    }
    RECT rect = ToRECT(client_bounds);
    AdjustWindowRectExForDpi(
        &rect, static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)), FALSE,
        static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE)),
        GetDpiForWindow(hwnd));
    return FromRECT(rect);
  }

  // Answers in order of priority: outside the view, native frame, plain frameless window, then
  // overlay mode, where the caption buttons come before the top resize border and the border
  // before the shared frameless test.
  int NonClientHitTest(const gfx::Point& point) override {
    if (!GetLocalBounds().Contains(point)) {
      return HTNOWHERE;
    }
    if (window_->has_frame()) {
      return GetBoundsForClientView().Contains(point) ? HTCLIENT : HTNOWHERE;
    }
    if (!InOverlayMode()) {
      return FramelessHitTest(point);
    }
    // HTNOWHERE is 0 but still a filled optional, so a point on the system's caption buttons
    // returns here. An empty optional lets the tests below go on.
    if (const std::optional<int> code = OverlayHitTest(point)) {
      return *code;
    }
    // The thin top border above the overlay still resizes the window.
    const bool flat = widget()->IsMaximized() || widget()->IsFullscreen();
    const int top = flat ? 0 : TopResizeBorderThickness();
    // The corner reach is shortened by the system's sizing frame in DIP: with a frame of 8 pixels
    // at a scale of 2, it is 16 - 4 = 12. A maximized or full-screen window has a top border of 0,
    // so its reach needs no correction.
    int corner = kResizeCornerWidth;
    if (!flat) {
      HWND hwnd = window_->GetAcceleratedWidget();
      corner -= static_cast<int>(std::lround(
          GetSystemMetricsForDpi(SM_CXSIZEFRAME, GetDpiForWindow(hwnd)) /
          display::win::ScreenWin::GetScaleFactorForHWND(hwnd)));
    }
    // The insets hold a top edge alone; the other edges are left to FramelessHitTest. A result of
    // 0 means the point is off the border.
    if (const int code =
            GetHTComponentForFrame(point, gfx::Insets::TLBR(top, 0, 0, 0), top,
                                   corner, window_->CanResize())) {
      return code;
    }
    return FramelessHitTest(point);
  }

  // The caption row is laid out first because its width and height decide the overlay rectangle,
  // which is what remains of the top strip beside the buttons. The rectangle is stored before the
  // notice goes out, so the new value is in place when observers hear of it.
  void Layout() override {
    LayoutCaptionButtons();
    if (InOverlayMode()) {
      int height = window_->overlay_height();
      // An overlay height of 0 means the default: the row's height plus the one DIP above it that
      // TopAreaOffset leaves when the window is not maximized. A row of 137 by 26 in a view 800
      // wide gives an overlay of 663 by 27.
      if (height == 0 && caption_row_) {
        height =
            caption_row_->bounds().height() + (window_->IsMaximized() ? 0 : 1);
      }
      const int row_width = caption_row_ ? caption_row_->bounds().width() : 0;
      window_->StoreOverlayRect(Mirrored(gfx::Rect(
          0, 0, std::max(width() - row_width, 0), std::max(height, 0))));
      window_->NotifyOverlayRectChanged();
    }
    views::NonClientFrameView::Layout();
  }

  // The resize border of a frameless window: the edge or corner code, or
  // nowhere off the border and in a window that cannot be resized.
  int ResizingBorderHitTest(const gfx::Point& point) const {
    // Also reached from the window through FrameResizingBorderHitTest. The delegate's CanResize is
    // false without a thick frame, so a transparent window gets no resize border.
    views::Widget* frame = widget();
    if (!frame || !frame->widget_delegate() ||
        !frame->widget_delegate()->CanResize()) {
      return HTNOWHERE;
    }
    const bool flat = frame->IsMaximized() || frame->IsFullscreen();
    // A maximized or full-screen window has no border, so the pointer at the very edge of the
    // screen reaches the content.
    const gfx::Insets border =
        flat ? gfx::Insets()
             : gfx::Insets::TLBR(kResizeBorder, kResizeBorder, kResizeBorder,
                                 kResizeBorder);
    return GetHTComponentForFrame(point, border, kResizeCornerWidth,
                                  kResizeCornerWidth, true);
  }

 private:
  // The width of the resize border inside a frameless window, and the
  // reach of its corners.
  static constexpr int kResizeBorder = 4;
  // Within the border, a point this close to the end of an edge counts as the corner: in a tall
  // window (2, 10) is the top-left corner and (2, 100) the left edge.
  static constexpr int kResizeCornerWidth = 16;

  views::Widget* widget() const { return window_->widget(); }

  // `rect` as laid out in a right-to-left interface: mirrored across this
  // view.
  gfx::Rect Mirrored(const gfx::Rect& rect) const {
    if (!base::i18n::IsRTL()) {
      return rect;
    }
    // In a view 800 wide, a rectangle 137 wide at x 662 moves to x 800 - 799 = 1.
    return gfx::Rect(width() - rect.right(), rect.y(), rect.width(),
                     rect.height());
  }

  // A frameless window's test: full screen is all client area; then the
  // window's own (resize border, draggable regions), then the border.
  int FramelessHitTest(const gfx::Point& point) const {
    if (widget()->IsFullscreen()) {
      return HTCLIENT;
    }
    // Both tests give 0 for "not mine", which is why their results can serve as conditions.
    if (const int code = window_->NonClientHitTest(point)) {
      return code;
    }
    if (const int code = ResizingBorderHitTest(point)) {
      return code;
    }
    return HTCLIENT;
  }

  // The system's frame thickness on the window's monitor, in DIP.
  int TopResizeBorderThickness() const {
    // The metric is in pixels for the window's DPI, so it is divided by the scale and rounded,
    // halves upwards: 9 pixels at a scale of 2 make 5 DIP.
    HWND hwnd = window_->GetAcceleratedWidget();
    return static_cast<int>(
        std::lround(GetSystemMetricsForDpi(SM_CXFRAME, GetDpiForWindow(hwnd)) /
                    display::win::ScreenWin::GetScaleFactorForHWND(hwnd)));
  }

  bool InOverlayMode() const {
    return window_->title_bar_hidden() && window_->title_bar_overlay_enabled();
  }

  // The caption row's answer, or nowhere inside the system's own caption
  // buttons; none elsewhere.
  std::optional<int> OverlayHitTest(const gfx::Point& point) {
    if (caption_row_ && caption_row_->bounds().Contains(point)) {
      // The row tests points in its own coordinates. If it gives 0, the test of the system's
      // buttons below still runs.
      const gfx::Rect& row = caption_row_->bounds();
      if (const int code = caption_row_->HitTest(
              gfx::Point(point.x() - row.x(), point.y() - row.y()))) {
        return code;
      }
    }
    RECT bounds{};
    HWND hwnd = window_->GetAcceleratedWidget();
    if (SUCCEEDED(DwmGetWindowAttribute(hwnd, DWMWA_CAPTION_BUTTON_BOUNDS,
                                        &bounds, sizeof(bounds))) &&
        Mirrored(WidgetHostWindow::ScreenToDipRect(hwnd, FromRECT(bounds)))
            .Contains(point)) {
      return HTNOWHERE;
    }
    return std::nullopt;
  }

  // Shows the row in the top-right corner at the overlay's height.
  void LayoutCaptionButtons() {
    if (!caption_row_) {
      return;
    }
    // A row made for overlay mode stays a child when the mode no longer applies, so it is hidden
    // and not removed.
    if (!InOverlayMode()) {
      caption_row_->SetVisible(false);
      return;
    }
    caption_row_->SetVisible(true);
    // The buttons are refreshed and given their height before the preferred size is read, since
    // the row's position is computed from that size.
    caption_row_->RefreshButtons();
    const bool maximized = window_->IsMaximized();
    const int height = CaptionButtonHeight();
    caption_row_->SetButtonSize(gfx::Size(0, std::max(height, 0)));
    const gfx::Size preferred = caption_row_->GetPreferredSize();
    // A window that is not maximized keeps one DIP free at the right, as TopAreaOffset does at the
    // top. With a preferred width of 138 in a view 800 wide, the row starts at x 662 and is 137
    // wide.
    caption_row_->SetBoundsRect(Mirrored(gfx::Rect(
        width() - preferred.width(), TopAreaOffset(),
        preferred.width() - (maximized ? 0 : 1), std::max(height, 0))));
    caption_row_->Layout();
  }

  // The top frame's thickness, none when maximized in overlay mode or in
  // full screen.
  int TopFrameThickness() const {
    if ((InOverlayMode() && window_->IsMaximized()) ||
        window_->IsFullscreen()) {
      return 0;
    }
    HWND hwnd = window_->GetAcceleratedWidget();
    const UINT dpi = GetDpiForWindow(hwnd);
    return static_cast<int>(
        std::lround(GetSystemMetricsForDpi(SM_CXFRAME, dpi) /
                    display::win::ScreenWin::GetScaleFactorForHWND(hwnd)));
  }

  // For a maximized overlay window TopFrameThickness is 0, so the row touches the top edge.
  // Otherwise one DIP stays free above it.
  int TopAreaOffset() const {
    return window_->IsMaximized() ? TopFrameThickness() : 1;
  }

  // An overlay taller than the system caption sets the height; otherwise the caption plus the top
  // frame does. In a normal window with a caption of 23 and a frame of 4, an overlay of 40 gives
  // 40 - 1 = 39, and no overlay height gives 23 + 4 - 1 = 26. In full screen the height is 0,
  // which leaves the row nothing to show.
  int CaptionButtonHeight() const {
    if (window_->IsFullscreen() && !window_->IsMaximized()) {
      return 0;
    }
    const int caption = GetSystemMetrics(SM_CYCAPTION);
    const int overlay = window_->overlay_height();
    if (overlay > caption) {
      return overlay - TopAreaOffset();
    }
    return caption + TopFrameThickness() - TopAreaOffset();
  }

  WidgetHostWindow* const window_;  // Owns the widget and so this view.
  CaptionButtonRow* caption_row_ = nullptr;  // A child; null without one.
};

VIEWS_DEFINE_METADATA(WindowsFrameView, views::NonClientFrameView);

// Shared by the whole process: SetMouseForwarding adds and removes windows, installs the hook for
// the first and takes it away with the last. The pointers are not owned, so a window must leave
// the set before it is destroyed.
struct MouseForwarding {
  std::unordered_set<WidgetHostWindow*> windows;
  HHOOK hook = nullptr;
};

MouseForwarding& GetMouseForwarding() {
  // Kept without a destructor, so the hook procedure cannot meet a destroyed set while the process
  // exits.
  static base::NoDestructor<MouseForwarding> forwarding;
  return *forwarding;
}

// Sits on the child that receives the forwarded moves. The system regards the pointer as outside a
// window that ignores the mouse, and the leave message it sends would end the hover state that the
// posted moves create, so it is swallowed while forwarding is on. Other messages take the normal
// path.
LRESULT ForwardingSubclassProcedure(HWND hwnd,
                                    UINT message,
                                    WPARAM wparam,
                                    LPARAM lparam,
                                    UINT_PTR /*id*/,
                                    DWORD_PTR data) {
  auto* window = reinterpret_cast<WidgetHostWindow*>(data);
  if (message == WM_MOUSELEAVE && window->mouse_forwarding()) {
    return 0;
  }
  return DefSubclassProc(hwnd, message, wparam, lparam);
}

// Sees mouse input for the whole desktop and posts each move to the forwarding windows whose child
// lies under the pointer. Every path ends in CallNextHookEx, so the input still reaches its real
// target. A negative code must be passed on untouched, as the hook contract demands.
LRESULT MouseHookProcedure(int code, WPARAM wparam, LPARAM lparam) {
  MouseForwarding& forwarding = GetMouseForwarding();
  if (code < 0) {
    return CallNextHookEx(forwarding.hook, code, wparam, lparam);
  }
  if (wparam == WM_MOUSEMOVE) {
    const auto* data = reinterpret_cast<const MSLLHOOKSTRUCT*>(lparam);
    for (WidgetHostWindow* window : forwarding.windows) {
      HWND child = window->first_child_window();
      RECT client{};
      if (!child || !GetClientRect(child, &client)) {
        continue;
      }
      // The hook reports screen coordinates, while the child's rectangle and WM_MOUSEMOVE use
      // client coordinates.
      POINT point = data->pt;
      ScreenToClient(child, &point);
      if (PtInRect(&client, point)) {
        // x goes in the low word and y in the high word: (300, 200) becomes 0x00C8012C.
        const LPARAM position =
            (static_cast<LPARAM>(point.y & 0xFFFF) << 16) | (point.x & 0xFFFF);
        // Posted and not sent, so the hook returns without waiting for the child. The system holds
        // back mouse input until a low-level hook answers.
        PostMessageW(child, WM_MOUSEMOVE, 0, position);
      }
    }
  }
  return CallNextHookEx(forwarding.hook, code, wparam, lparam);
}

}  // namespace

// static
std::unique_ptr<HostWindow> HostWindow::Create(const ScriptDictionary& options,
                                               HostWindow* parent) {
  return std::make_unique<WidgetHostWindow>(options, parent);
}

// The order matters. Options that the widget's delegate methods read, such as those behind
// CanResize, are taken before Init. Styles need the handle that Init creates, and converting a
// content size to a window size needs the final styles and the frame view.
WidgetHostWindow::WidgetHostWindow(const ScriptDictionary& options,
                                   HostWindow* parent)
    : HostWindow(options, parent) {
  std::string title;
  if (options.Get(names::kTitleOption, &title)) {
    HostWindow::SetTitle(title);
  }
  bool auto_hide = false;
  if (options.Get(names::kAutoHideMenuBarOption, &auto_hide)) {
    root_view_.SetAutoHideMenuBar(auto_hide);
  }
  options.Get(names::kResizableOption, &resizable_);
  options.Get(names::kMinimizableOption, &minimizable_);
  options.Get(names::kMaximizableOption, &maximizable_);
  options.Get(names::kThickFrameOption, &thick_frame_);
  // Without the thick frame CanResize is false, so a transparent window cannot be resized by the
  // user whatever the resizable option says.
  if (is_transparent()) {
    thick_frame_ = false;
  }
  overlay_color_ = FromColorRef(GetSysColor(COLOR_BTNFACE));
  overlay_symbol_color_ = FromColorRef(GetSysColor(COLOR_BTNTEXT));
  std::string accent;
  bool accent_flag = false;
  // The option may be a colour text or a boolean. A text that is not a colour leaves the accent as
  // it was and is not tried as a boolean.
  if (options.Get(names::kAccentColorOption, &accent)) {
    if (std::optional<SkColor> color = ParseColorString(accent)) {
      frame_accent_color() = *color;
    }
  } else if (options.Get(names::kAccentColorOption, &accent_flag)) {
    frame_accent_color() = accent_flag;
  }
  v8::Local<v8::Value> overlay_value;
  if (options.GetValue(names::kTitleBarOverlayOption, &overlay_value) &&
      overlay_value->IsObject()) {
    ScriptDictionary overlay(options.isolate(), overlay_value.As<v8::Object>());
    std::string text;
    // A colour that cannot be parsed keeps the system's button colour set above.
    // SetTitleBarOverlay throws for the same input.
    if (overlay.Get(names::kOverlayColorOption, &text)) {
      overlay_color_ = ParseColorString(text).value_or(overlay_color_);
    }
    if (overlay.Get(names::kOverlaySymbolColorOption, &text)) {
      overlay_symbol_color_ =
          ParseColorString(text).value_or(overlay_symbol_color_);
    }
  }
  // The number of a registered message is known at run time alone, so HandleWindowMessage compares
  // it before its switch.
  taskbar_button_message_ = RegisterWindowMessageW(u"TaskbarButtonCreated");
  // Runs before the widget has its native side; SetContentSizeConstraints checks for that and then
  // just stores the limits.
  if (larger_than_screen()) {
    SetContentSizeConstraints(
        {gfx::Size(0, 0),
         gfx::Size(kLargerThanScreenLimit, kLargerThanScreenLimit)});
  }
  int32_t width = 800;
  int32_t height = 600;
  options.Get(names::kWidthOption, &width);
  options.Get(names::kHeightOption, &height);
  gfx::Size size(std::max(width, 0), std::max(height, 0));

  widget()->AddObserver(this);
  views::Widget::InitParams params;
  // The window owns the widget and destroys it, so closing the native window does not free the
  // widget under this object.
  params.ownership = views::Widget::InitParams::Ownership::kClientOwnsWidget;
  params.bounds = gfx::Rect(size);
  params.delegate = this;
  params.remove_standard_frame = !has_frame();
  if (is_transparent()) {
    params.opacity = views::Widget::InitParams::WindowOpacity::kTranslucent;
  }
  if (HasTransparentBackground() && !has_frame()) {
    params.shadow_type = views::Widget::InitParams::ShadowType::kNone;
  }
  bool focusable = true;
  if (options.Get(names::kFocusableOption, &focusable) && !focusable) {
    params.activatable = views::Widget::InitParams::Activatable::kNo;
  }
  if (parent) {
    params.parent = parent->GetNativeWindow();
  }
  params.native_widget = new WindowNativeWidget(this, widget());
  widget()->Init(params);
  widget()->SetNativeWindowProperty(kWidgetPropertyName, this);
  widget()->OnSizeConstraintsChanged();

  std::string type;
  options.Get(names::kTypeOption, &type);
  // A frameless window gets its style bits built from scratch. Resizing and the maximize box need
  // CanResize, so without a thick frame neither is set.
  if (!has_frame()) {
    DWORD style = WS_CAPTION;
    if (CanResize()) {
      style |= WS_THICKFRAME;
    }
    if (minimizable_) {
      style |= WS_MINIMIZEBOX;
    }
    if (maximizable_ && CanResize()) {
      style |= WS_MAXIMIZEBOX;
    }
    if (!thick_frame_) {
      // Drops the caption and sizing bits, leaving the box bits: a minimizable window ends up with
      // WS_MINIMIZEBOX alone.
      style &= WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
      rounded_corners_ = false;
    } else {
      options.Get(names::kRoundedCornersOption, &rounded_corners_);
    }
    SetStyle(style);
    SetWindowCornerPreference(this, rounded_corners_);
  }
  DWORD ex_style = GetExStyle();
  if (type == names::kToolbarType) {
    ex_style |= WS_EX_TOOLWINDOW;
  }
  SetExStyle(ex_style);
  if (has_frame()) {
    widget()->SetFrameType(views::Widget::FrameType::kForceNative);
    widget()->FrameTypeChanged();
    if (!thick_frame_) {
      // Goes through ApplyStyle because the native frame is already in place and must be computed
      // again without its sizing border.
      ApplyStyle(GetStyle() & ~WS_THICKFRAME);
    }
  }
  // A plain view until the window object installs its own.
  default_content_view_ = std::make_unique<views::View>();
  // The unique_ptr owns this view, so the view tree must not delete it as well.
  default_content_view_->set_owned_by_client();
  SetRootView(default_content_view_.get());

  options.Get(names::kUseContentSizeOption, &use_content_size_);
  int32_t content_width = 0;
  int32_t content_height = 0;
  options.Get(names::kContentWidthOption, &content_width);
  options.Get(names::kContentHeightOption, &content_height);
  // One content dimension is enough to make the whole size a content size. Given values are raised
  // to at least 100, and the missing one keeps the plain width or height: a content width of 50
  // with no other size gives 100 by 600.
  if (content_width != 0 || content_height != 0) {
    use_content_size_ = true;
    if (content_width != 0) {
      size = gfx::Size(std::max(content_width, 100), size.height());
    }
    if (content_height != 0) {
      size = gfx::Size(size.width(), std::max(content_height, 100));
    }
  }
  // Adds the frame, and the menu bar if it shows, around the wanted content. Without a frame the
  // two sizes are treated as the same.
  if (has_frame() && use_content_size_) {
    size = ContentBoundsToWindowBounds(gfx::Rect(size)).size();
  }
  widget()->SetSize(size);
  // The baseline that OnWidgetBoundsChanged compares with, so a later change to this same size is
  // not reported.
  last_size_ = size;
  bool full_screen = false;
  options.Get(names::kFullScreenOption, &full_screen);
  window_state_ = full_screen ? WindowState::kFullScreen : WindowState::kNormal;
  if (views::NativeWindow* native_window = widget()->GetNativeWindow()) {
    native_window->AddPreTargetHandler(this);
  }
}

WidgetHostWindow::~WidgetHostWindow() {
  // Closed while whole, so that every notice sees a complete window.
  if (!widget()->IsClosed()) {
    widget()->CloseNow();
  }
  // Stays an observer until after CloseNow, because OnWidgetDestroyed is what sends the final
  // notice.
  widget()->RemoveObserver(this);
  // Takes the window out of the shared set, which the mouse hook would otherwise go on reading
  // through a dangling pointer.
  SetMouseForwarding(this, false);
  if (views::NativeWindow* native_window = widget()->GetNativeWindow()) {
    native_window->RemovePreTargetHandler(this);
  }
  // Detaches the content view while it still exists; default_content_view_ is destroyed with the
  // members after this.
  root_view_.SetContentView(nullptr);
}

// static
gfx::Rect WidgetHostWindow::ScreenToDipRect(HWND hwnd, const gfx::Rect& rect) {
  // At a scale of 1 the two units agree and nothing is converted. Otherwise the size is scaled for
  // the given window, while the origin is converted as a screen point of its own.
  if (display::win::ScreenWin::GetScaleFactorForHWND(hwnd) == 1.0f) {
    return rect;
  }
  const gfx::Rect scaled = display::win::ScreenWin::ScreenToDIPRect(hwnd, rect);
  return gfx::Rect(display::win::ScreenWin::ScreenToDIPPoint(rect.origin()),
                   scaled.size());
}

DWORD WidgetHostWindow::GetStyle() const {
  return static_cast<DWORD>(
      GetWindowLongPtrW(GetAcceleratedWidget(), GWL_STYLE));
}

void WidgetHostWindow::SetStyle(DWORD style) {
  SetWindowLongPtrW(GetAcceleratedWidget(), GWL_STYLE, style);
}

DWORD WidgetHostWindow::GetExStyle() const {
  return static_cast<DWORD>(
      GetWindowLongPtrW(GetAcceleratedWidget(), GWL_EXSTYLE));
}

void WidgetHostWindow::SetExStyle(DWORD style) {
  SetWindowLongPtrW(GetAcceleratedWidget(), GWL_EXSTYLE, style);
}

// Windows keeps using the old frame after a style is written, until SetWindowPos with
// SWP_FRAMECHANGED makes it recompute. SetStyle alone is for changes that need no immediate new
// frame.
void WidgetHostWindow::ApplyStyle(DWORD style) {
  SetStyle(style);
  SetWindowPos(GetAcceleratedWidget(), nullptr, 0, 0, 0, 0, kSwpFrameChanged);
}

// Converts DIP to pixels, adds the frame, converts back and then adds the menu bar, whose height
// is already in DIP. With a frame of 8 at the sides and bottom and 31 on top at scale 1, content
// of 800 by 600 and a bar of 20 give a window of 816 by 659. Frameless windows get their input
// back.
gfx::Rect WidgetHostWindow::ContentBoundsToWindowBounds(
    const gfx::Rect& bounds) const {
  HWND hwnd = GetAcceleratedWidget();
  if (!has_frame() || !hwnd || !widget()->frame_view()) {
    return bounds;
  }
  const gfx::Rect physical =
      display::win::ScreenWin::DIPToScreenRect(hwnd, bounds);
  const gfx::Rect window =
      widget()->frame_view()->GetWindowBoundsForClientBounds(physical);
  gfx::Rect dip = ScreenToDipRect(hwnd, window);
  if (root_view_.IsMenuBarVisible() && IsMenuBarShown()) {
    dip.set_height(dip.height() + root_view_.GetMenuBarHeight());
  }
  return dip;
}

// The reverse of ContentBoundsToWindowBounds: a window of 816 by 659 with the same frame and bar
// gives content of 800 by 600.
gfx::Rect WidgetHostWindow::WindowBoundsToContentBounds(
    const gfx::Rect& bounds) const {
  HWND hwnd = GetAcceleratedWidget();
  if (!has_frame() || !hwnd) {
    return bounds;
  }
  const gfx::Rect physical =
      display::win::ScreenWin::DIPToScreenRect(hwnd, bounds);
  // Adjusting an empty rectangle yields the frame alone, with negative left and top, for example
  // {-8, -31, 8, 8}. Subtracting those moves the content right and down.
  RECT frame{0, 0, 0, 0};
  AdjustWindowRectExForDpi(&frame, GetStyle(), FALSE, GetExStyle(),
                           GetDpiForWindow(hwnd));
  // Computed in 64 bits and clamped, so a window smaller than its frame has empty content and not
  // a negative size.
  const int64_t width =
      static_cast<int64_t>(physical.width()) - (frame.right - frame.left);
  const int64_t height =
      static_cast<int64_t>(physical.height()) - (frame.bottom - frame.top);
  const gfx::Rect content(
      physical.x() - frame.left, physical.y() - frame.top,
      static_cast<int>(std::clamp<int64_t>(width, 0, INT_MAX)),
      static_cast<int>(std::clamp<int64_t>(height, 0, INT_MAX)));
  gfx::Rect dip = ScreenToDipRect(hwnd, content);
  if (root_view_.IsMenuBarVisible() && IsMenuBarShown()) {
    dip.set_height(std::max(dip.height() - root_view_.GetMenuBarHeight(), 0));
  }
  return dip;
}

// Widget delegate.

bool WidgetHostWindow::CanResize() const {
  return resizable_ && thick_frame_;
}

bool WidgetHostWindow::CanMaximize() const {
  return CanResize() && maximizable_;
}

bool WidgetHostWindow::CanMinimize() const {
  return minimizable_;
}

views::View* WidgetHostWindow::GetContentsView() {
  return &root_view_;
}

std::unique_ptr<views::ClientView> WidgetHostWindow::CreateClientView(
    views::Widget* widget) {
  return std::make_unique<WindowClientView>(widget, &root_view_, this);
}

std::unique_ptr<views::NonClientFrameView>
WidgetHostWindow::CreateNonClientFrameView(views::Widget* /*widget*/) {
  return std::make_unique<WindowsFrameView>(this);
}

// Points the window claims for itself, such as a draggable region or the resize border, stay with
// the window and do not reach the page beneath.
bool WidgetHostWindow::ShouldDescendIntoChildForEventHandling(
    const gfx::Point& location) {
  return NonClientHitTest(location) == 0;
}

void WidgetHostWindow::OnWidgetMove() {
  NotifyMove();
}

// Widget observer.

void WidgetHostWindow::OnWidgetActivationChanged(views::Widget* widget,
                                                 bool active) {
  if (widget != this->widget()) {
    return;
  }
  if (active) {
    // Activation raises the window, so its place behind the reference window has to be taken
    // again.
    if (level_above_reference_) {
      PlaceBehindReferenceWindow();
    }
    NotifyFocus();
  } else {
    NotifyBlur();
  }
  ApplyFrameAccentColor(active);
  if (!active) {
    // An auto-hiding menu bar does not stay open once the window loses activation.
    if (root_view_.is_menu_bar_auto_hide() && root_view_.IsMenuBarVisible()) {
      root_view_.SetMenuBarVisibility(false);
    }
    root_view_.ResetAltState();
  }
}

void WidgetHostWindow::OnWidgetBoundsChanged(views::Widget* widget,
                                             const gfx::Rect& /*bounds*/) {
  if (widget != this->widget()) {
    return;
  }
  const gfx::Size size = GetSize();
  // A move can change the size by one DIP through rounding, which is no real resize. last_size_ is
  // left alone, so small steps still add up: from 800 wide, 801 is ignored during a move and 802
  // is reported.
  if (moving_ && std::abs(size.width() - last_size_.width()) <= 1 &&
      std::abs(size.height() - last_size_.height()) <= 1) {
    return;
  }
  if (size != last_size_) {
    last_size_ = size;
    NotifyResize();
  }
}

void WidgetHostWindow::OnWidgetClosing(views::Widget* widget) {
  if (widget != this->widget()) {
    return;
  }
  if (views::NativeWindow* native_window = widget->GetNativeWindow()) {
    native_window->RemovePreTargetHandler(this);
  }
  // The parent must be enabled again before it can take the focus, so the count goes down first.
  // This happens while the modal window is still there; otherwise the system could activate some
  // other window.
  if (is_modal() && parent()) {
    CountInParent(false);
    parent()->Focus(true);
  }
}

void WidgetHostWindow::OnWidgetDestroyed(views::Widget* widget) {
  if (widget != this->widget()) {
    return;
  }
  // Set before the notice goes out, because HandleWindowMessage and HandleKeyboardEvent use it to
  // leave a dead widget alone.
  widget_destroyed_ = true;
  // No button can be clicked any more; the callbacks hold script functions,
  // which go while their isolate still lives.
  taskbar_host_.ForgetButtons();
  NotifyDestroyedOnce();
}

// Called before the views get the event, as the window is a pre-target handler of its native
// window.
void WidgetHostWindow::OnMouseEvent(ui::MouseEvent* event) {
  if (event->type() == ui::EventType::kMousePressed) {
    root_view_.ResetAltState();
  }
}

int WidgetHostWindow::FrameResizingBorderHitTest(const gfx::Point& point) {
  // The cast relies on CreateNonClientFrameView, which makes the frame view, returning a
  // WindowsFrameView.
  auto* frame = static_cast<WindowsFrameView*>(widget()->frame_view());
  return frame ? frame->ResizingBorderHitTest(point) : HTNOWHERE;
}

// State, bounds and permissions.

void WidgetHostWindow::SetRootView(views::View* view) {
  set_root_view(view);
  root_view_.SetContentView(view);
}

// Refuses when the close item of the system menu is disabled and reports the cancelled close to
// the registry. CloseNow makes no such check.
void WidgetHostWindow::Close() {
  if (!IsCloseAllowed()) {
    WindowRegistry::GetInstance()->NotifyCloseCancelled(this);
    return;
  }
  widget()->Close();
}

void WidgetHostWindow::CloseNow() {
  widget()->CloseNow();
}

void WidgetHostWindow::Focus(bool focus) {
  // IsVisible is false for a minimized window too, so Focus does not bring one back.
  if (!IsVisible()) {
    return;
  }
  if (focus) {
    widget()->Activate();
  } else {
    widget()->Deactivate();
  }
}

bool WidgetHostWindow::IsFocused() const {
  return widget()->IsActive();
}

// Adds or removes this modal window in its parent's count of shown modal children.
// counted_in_parent_ makes repeated calls harmless: showing twice counts once, and closing after
// hiding does not subtract again.
void WidgetHostWindow::CountInParent(bool shown) {
  HostWindow* parent_window = parent();
  if (!is_modal() || !parent_window || shown == counted_in_parent_) {
    return;
  }
  counted_in_parent_ = shown;
  parent_window->CountShownModalChild(shown ? 1 : -1);
}

void WidgetHostWindow::CountShownModalChild(int delta) {
  modal_children_ = std::max(modal_children_ + delta, 0);
  UpdateEnabledState();
}

// The window takes input if the caller wants it enabled and no modal child is shown. With two
// modal children up, hiding one leaves the count at 1 and the window disabled. An enable request
// made meanwhile is kept in wanted_enabled_ and applies when the count reaches 0.
void WidgetHostWindow::UpdateEnabledState() {
  HWND hwnd = GetAcceleratedWidget();
  const bool enable = wanted_enabled_ && modal_children_ == 0;
  if (enable != (IsWindowEnabled(hwnd) != FALSE)) {
    EnableWindow(hwnd, enable ? TRUE : FALSE);
  }
}

void WidgetHostWindow::Show() {
  CountInParent(true);
  // A transparent window is maximized by its bounds alone, so it is shown in the normal state,
  // which keeps those bounds.
  if (IsMaximized() && !is_transparent()) {
    widget()->ShowWithState(views::Widget::ShowState::kMaximized);
  } else if (IsFullscreen()) {
    widget()->ShowWithState(views::Widget::ShowState::kFullscreen);
  } else {
    widget()->ShowWithState(views::Widget::ShowState::kNormal);
  }
  widget()->Activate();
  NotifyShow();
}

void WidgetHostWindow::ShowInactive() {
  widget()->ShowInactive();
  NotifyShow();
}

void WidgetHostWindow::Hide() {
  // Releases the parent before this window disappears, so the parent is able to take over
  // activation.
  CountInParent(false);
  widget()->Hide();
  // A hidden window loses its taskbar button and the thumbnail buttons on it, so they have to be
  // added afresh when it gets a new one.
  taskbar_host_.ForgetButtonsAdded();
  NotifyHide();
}

bool WidgetHostWindow::IsVisible() const {
  return (GetStyle() & WS_VISIBLE) && !IsMinimized();
}

bool WidgetHostWindow::IsEnabled() const {
  return IsWindowEnabled(GetAcceleratedWidget()) != FALSE;
}

void WidgetHostWindow::SetEnabled(bool enable) {
  if (enable == wanted_enabled_) {
    return;
  }
  wanted_enabled_ = enable;
  UpdateEnabledState();
}

gfx::Rect WidgetHostWindow::NearestWorkArea() const {
  return display::win::ScreenWin::GetDisplayNearestWindow(
             GetAcceleratedWidget())
      .work_area();
}

// A visible opaque window is maximized by the system, and NotifyMaximize follows from the WM_SIZE
// message. A transparent one is stretched over the work area by hand, so its old bounds are saved
// and the notice is sent here.
void WidgetHostWindow::Maximize() {
  if (!is_transparent()) {
    if (IsVisible()) {
      widget()->Maximize();
      return;
    }
    widget()->ShowWithState(views::Widget::ShowState::kMaximized);
    NotifyShow();
    return;
  }
  saved_bounds_ = GetBounds();
  SetBounds(NearestWorkArea(), false);
  NotifyMaximize();
}

void WidgetHostWindow::Unmaximize() {
  if (!IsMaximized()) {
    return;
  }
  if (is_transparent()) {
    SetBounds(saved_bounds_, false);
    NotifyUnmaximize();
  } else {
    widget()->Restore();
  }
  // Runs last because UpdateThickFrame chooses the style by whether the window is still maximized.
  UpdateThickFrame();
}

bool WidgetHostWindow::IsMaximized() const {
  if (widget()->IsMaximized()) {
    return true;
  }
  // A transparent window counts as maximized when it exactly fills the work area. The minimized
  // case is excluded because GetBounds then gives the restored bounds, which can equal the work
  // area.
  return is_transparent() && !IsMinimized() && GetBounds() == NearestWorkArea();
}

void WidgetHostWindow::Minimize() {
  // A window that is hidden, or already minimized, is shown in the minimized state instead.
  if (IsVisible()) {
    widget()->Minimize();
    return;
  }
  widget()->ShowWithState(views::Widget::ShowState::kMinimized);
}

void WidgetHostWindow::Restore() {
  if (IsMaximized() && is_transparent()) {
    SetBounds(saved_bounds_, false);
    NotifyRestore();
  } else {
    widget()->Restore();
  }
  UpdateThickFrame();
}

bool WidgetHostWindow::IsMinimized() const {
  return widget()->IsMinimized();
}

// Sends the notice first, then switches corners, bounds or widget state, and the menu bar last.
// Kiosk mode and plain full screen go through here as well.
void WidgetHostWindow::SetFullScreen(bool full_screen) {
  // Leaving is always allowed: a window must never be stuck in full
  // screen.
  if (full_screen && !full_screenable_) {
    return;
  }
  const bool was = IsFullscreen();
  window_state_ = full_screen ? WindowState::kFullScreen : WindowState::kNormal;
  if (full_screen) {
    NotifyEnterFullScreen();
  } else {
    NotifyLeaveFullScreen();
  }
  // Corners are squared so the window fills the screen to its edges, and rounded again on leaving.
  if (rounded_corners_) {
    SetWindowCornerPreference(this, !full_screen);
  }
  // Without a thick frame full screen is done with bounds: the window covers its display, and
  // saved_bounds_ brings it back.
  if (!thick_frame_) {
    if (full_screen) {
      saved_bounds_ = GetBounds();
      SetBounds(
          display::win::ScreenWin::GetDisplayNearestPoint(GetBounds().origin())
              .bounds(),
          false);
    } else {
      SetBounds(saved_bounds_, false);
    }
    return;
  }
  widget()->SetFullscreen(full_screen);
  if (was && !full_screen && !IsVisible()) {
    ApplyStyle(GetStyle() | WS_VISIBLE);
  }
  if (full_screen) {
    // Recorded before the bar is hidden; the other way round, leaving full screen would find
    // nothing to restore.
    menu_bar_shown_before_full_screen_ = IsMenuBarShown();
    root_view_.SetMenuBarVisibility(false);
    return;
  }
  // An auto-hiding bar stays hidden after full screen, since it is shown on demand.
  if (menu_bar_shown_before_full_screen_ &&
      !root_view_.is_menu_bar_auto_hide()) {
    root_view_.SetMenuBarVisibility(true);
  }
  menu_bar_shown_before_full_screen_ = false;
}

bool WidgetHostWindow::IsFullscreen() const {
  return widget()->IsFullscreen();
}

void WidgetHostWindow::SetBounds(const gfx::Rect& bounds, bool /*animate*/) {
  // During a drag the system goes on setting the window's rectangle itself, so the wanted bounds
  // are also kept and applied again by HandleExitSizeMove.
  if (sizing_ || moving_) {
    pending_bounds_ = bounds;
  }
  // A window that cannot be resized has equal minimum and maximum sizes. They move to the new size
  // first, or they would hold the window at the old one.
  if (!CanResize()) {
    SetMaximumSize(bounds.size());
    SetMinimumSize(bounds.size());
  }
  widget()->SetBounds(bounds);
}

gfx::Rect WidgetHostWindow::GetBounds() const {
  // Windows parks a minimized window off the screen, so its current rectangle says nothing useful.
  if (IsMinimized()) {
    return widget()->GetRestoredBounds();
  }
  return widget()->GetWindowBoundsInScreen();
}

gfx::Size WidgetHostWindow::GetContentSize() const {
  if (IsMinimized()) {
    return GetContentBounds().size();
  }
  views::View* content = root_view_.content_view();
  return content ? content->size() : gfx::Size();
}

gfx::Rect WidgetHostWindow::GetContentBounds() const {
  views::View* content = root_view_.content_view();
  return content ? content->GetBoundsInScreen() : gfx::Rect();
}

gfx::Rect WidgetHostWindow::GetRestoredBounds() const {
  // The widget was not maximized in this case, so the bounds to return to are those that Maximize
  // saved.
  if (is_transparent() && IsMaximized()) {
    return saved_bounds_;
  }
  return widget()->GetRestoredBounds();
}

// The base class stores the limits, and the widget is told if it has its native side by now.
void WidgetHostWindow::SetContentSizeConstraints(
    const SizeConstraints& constraints) {
  HostWindow::SetContentSizeConstraints(constraints);
  if (!thick_frame_) {
    return;
  }
  if (widget()->native_widget()) {
    widget()->OnSizeConstraintsChanged();
  }
  // Limits are remembered only while the window is resizable, so the fixed size that
  // SetResizeAllowed(false) sets does not overwrite the ones to return to.
  if (resizable_) {
    saved_content_constraints_ = constraints;
  }
}

// Locks the window by making its content size both minimum and maximum. With a minimum of 400 by
// 300 and content of 800 by 600, locking sets both limits to 800 by 600, and allowing again brings
// 400 by 300 back. resizable_ must change before the limits do, because SetContentSizeConstraints
// reads it.
void WidgetHostWindow::SetResizeAllowed(bool allowed) {
  if (allowed == resizable_) {
    return;
  }
  resizable_ = allowed;
  if (allowed) {
    SetContentSizeConstraints(saved_content_constraints_);
  } else {
    saved_content_constraints_ = GetContentSizeConstraints();
    const gfx::Size size = GetContentSize();
    SetContentSizeConstraints({size, size});
  }
  UpdateThickFrame();
}

// Brings the sizing border in line with the state. A maximized opaque window has it even when
// resizing is off, a framed one follows resizable_, and a frameless one keeps its style.
void WidgetHostWindow::UpdateThickFrame() {
  if (!thick_frame_) {
    return;
  }
  DWORD style = GetStyle();
  if (IsMaximized() && !is_transparent()) {
    style |= WS_THICKFRAME;
  } else if (has_frame()) {
    style = resizable_ ? style | WS_THICKFRAME : style & ~WS_THICKFRAME;
  } else {
    return;
  }
  ApplyStyle(style);
}

bool WidgetHostWindow::PlaceAbove(const std::string& source_id) {
  // "window:<handle>:<capture id>"; screens and others do not count.
  constexpr std::string_view kWindowPrefix = "window:";
  std::string_view text = source_id;
  if (!text.starts_with(kWindowPrefix)) {
    return false;
  }
  text.remove_prefix(kWindowPrefix.size());
  uintptr_t value = 0;
  auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value);
  // "window:1234" and "window:1234:0" both give handle 1234, while "window:" and "window:12x" are
  // refused. The end is compared before the character is read, so nothing past the text is
  // touched.
  if (error != std::errc() ||
      (end != text.data() + text.size() && *end != ':')) {
    return false;
  }
  HWND target = reinterpret_cast<HWND>(value);
  if (!IsWindow(target)) {
    return false;
  }
  // SetWindowPos places a window below the one it is given, so the neighbour above the target is
  // passed. If the target is the topmost, that neighbour is null, which equals HWND_TOP.
  SetWindowPos(GetAcceleratedWidget(), GetWindow(target, GW_HWNDPREV), 0, 0, 0,
               0, kSwpTopShow);
  return true;
}

void WidgetHostWindow::BringToTop() {
  SetWindowPos(GetAcceleratedWidget(), HWND_TOP, 0, 0, 0, 0, kSwpTopShow);
}

bool WidgetHostWindow::IsResizeAllowed() const {
  if (has_frame()) {
    return (GetStyle() & WS_THICKFRAME) != 0;
  }
  return CanResize();
}

void WidgetHostWindow::SetMoveAllowed(bool allowed) {
  movable_ = allowed;
}

bool WidgetHostWindow::IsMoveAllowed() const {
  return movable_;
}

// The style bit and the member must change together: IsMinimizeAllowed reads the style, while the
// widget asks CanMinimize, which reads the member. SetMaximizeAllowed follows the same rule.
void WidgetHostWindow::SetMinimizeAllowed(bool allowed) {
  const DWORD style = GetStyle();
  ApplyStyle(allowed ? style | WS_MINIMIZEBOX : style & ~WS_MINIMIZEBOX);
  minimizable_ = allowed;
}

bool WidgetHostWindow::IsMinimizeAllowed() const {
  return (GetStyle() & WS_MINIMIZEBOX) != 0;
}

void WidgetHostWindow::SetMaximizeAllowed(bool allowed) {
  const DWORD style = GetStyle();
  ApplyStyle(allowed ? style | WS_MAXIMIZEBOX : style & ~WS_MAXIMIZEBOX);
  maximizable_ = allowed;
}

bool WidgetHostWindow::IsMaximizeAllowed() const {
  return (GetStyle() & WS_MAXIMIZEBOX) != 0;
}

void WidgetHostWindow::SetFullScreenAllowed(bool allowed) {
  full_screenable_ = allowed;
}

bool WidgetHostWindow::IsFullScreenAllowed() const {
  return full_screenable_;
}

// The system menu's close item is the sole record of this permission; IsCloseAllowed reads it back
// from there.
void WidgetHostWindow::SetCloseAllowed(bool allowed) {
  EnableMenuItem(
      GetSystemMenu(GetAcceleratedWidget(), FALSE), SC_CLOSE,
      MF_BYCOMMAND | (allowed ? MF_ENABLED : MF_GRAYED | MF_DISABLED));
}

bool WidgetHostWindow::IsCloseAllowed() const {
  MENUITEMINFOW info{};
  info.cbSize = sizeof(info);
  info.fMask = MIIM_STATE;
  // If the item cannot be read, closing counts as not allowed and Close refuses.
  if (!GetMenuItemInfoW(GetSystemMenu(GetAcceleratedWidget(), FALSE), SC_CLOSE,
                        FALSE, &info)) {
    return false;
  }
  return (info.fState & (MFS_GRAYED | MFS_DISABLED)) == 0;
}

// Some named levels also keep the window right behind a reference window;
// OnWidgetActivationChanged repeats that placement while level_above_reference_ is set. Observers
// hear of a changed number, not of a changed name with the same number.
void WidgetHostWindow::SetStackingLevel(int32_t level,
                                        const std::string& level_name,
                                        int32_t /*relative_level*/) {
  const int32_t old = GetStackingLevel();
  widget()->SetZOrderLevel(static_cast<views::ZOrderLevel>(level));
  level_above_reference_ = false;
  if (level != 0) {
    // The binary search needs kReferenceLevels to stay sorted.
    level_above_reference_ = std::binary_search(
        std::begin(names::kReferenceLevels), std::end(names::kReferenceLevels),
        std::string_view(level_name));
    if (level_above_reference_) {
      PlaceBehindReferenceWindow();
    }
  }
  if (level != old) {
    NotifyStackingLevelChanged();
  }
}

void WidgetHostWindow::PlaceBehindReferenceWindow() {
  // If there is no such window the handle is null, which SetWindowPos takes as the top of the
  // stack.
  HWND reference = FindWindowW(names::kReferenceWindowClass, nullptr);
  SetWindowPos(GetAcceleratedWidget(), reference, 0, 0, 0, 0, kSwpBehind);
}

int32_t WidgetHostWindow::GetStackingLevel() const {
  return static_cast<int32_t>(widget()->GetZOrderLevel());
}

void WidgetHostWindow::CenterOnScreen() {
  widget()->CenterWindow(display::win::ScreenWin::DIPToScreenSize(
      GetAcceleratedWidget(), GetSize()));
}

void WidgetHostWindow::Invalidate() {
  const gfx::Size size = GetBounds().size();
  const RECT rect{0, 0, size.width(), size.height()};
  InvalidateRect(GetAcceleratedWidget(), &rect, FALSE);
}

bool WidgetHostWindow::IsActive() const {
  return widget()->IsActive();
}

void WidgetHostWindow::SetParent(HostWindow* parent) {
  HostWindow::SetParent(parent);
  HWND hwnd = GetAcceleratedWidget();
  // For a top-level window GWLP_HWNDPARENT sets the owner, not a parent in the child-window sense.
  // A null owner makes it independent.
  HWND owner = parent ? parent->GetAcceleratedWidget() : nullptr;
  if (reinterpret_cast<HWND>(GetWindowLongPtrW(hwnd, GWLP_HWNDPARENT)) ==
      owner) {
    return;
  }
  SetWindowLongPtrW(hwnd, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
  if (!IsVisible()) {
    return;
  }
  // Hidden and shown again, so that the system re-evaluates ownership.
  WINDOWPLACEMENT placement{};
  placement.length = sizeof(placement);
  // Read before hiding, so that a maximized window comes back maximized.
  GetWindowPlacement(hwnd, &placement);
  ShowWindow(hwnd, SW_HIDE);
  ShowWindow(hwnd, static_cast<int>(placement.showCmd));
  BringToTop();
}

void WidgetHostWindow::SetMenu(AppMenuModel* menu) {
  root_view_.SetMenu(menu);
}

bool WidgetHostWindow::HandleMenuAccelerator(
    const ui::Accelerator& accelerator) {
  return root_view_.AcceleratorPressed(accelerator);
}

// Keys from the page go first to the accelerators of the focus manager and then to the root view.
// They may still arrive after the widget is gone, when there is no focus manager to ask.
void WidgetHostWindow::HandleKeyboardEvent(
    content::WebContents* /*source*/,
    const input::NativeWebKeyboardEvent& event) {
  if (widget_destroyed_) {
    return;
  }
  keyboard_event_handler_.HandleKeyboardEvent(ToKeyEvent(event),
                                              widget()->GetFocusManager());
  root_view_.HandleKeyEvent(event);
}

#if defined(VIREO_TESTING)
void WidgetHostWindow::SendKeyForTesting(
    const input::NativeWebKeyboardEvent& event) {
  if (widget()->GetFocusManager()->GetFocusedView()) {
    if (event.GetType() != blink::WebInputEvent::kChar) {
      widget()->OnKeyEvent(ToKeyEvent(event));
    }
    return;
  }
  HandleKeyboardEvent(nullptr, event);
}
#endif

void WidgetHostWindow::SetMenuBarAutoHide(bool auto_hide) {
  root_view_.SetAutoHideMenuBar(auto_hide);
}

bool WidgetHostWindow::IsMenuBarAutoHidden() const {
  return root_view_.is_menu_bar_auto_hide();
}

void WidgetHostWindow::SetMenuBarShown(bool shown) {
  // Without a fixed content size the bar just takes its room from the page or gives it back, and
  // the window stays as it is.
  if (!use_content_size_ || !has_frame() ||
      root_view_.is_menu_bar_auto_hide()) {
    root_view_.SetMenuBarVisibility(shown);
    return;
  }
  // The page keeps its size: the window and its limits grow or shrink by
  // the bar.
  const bool was_visible = root_view_.IsMenuBarVisible();
  const gfx::Size content_size = GetContentSize();
  root_view_.SetMenuBarVisibility(shown);
  // If the request changed nothing, the limits must stay; shifting them again would add the bar's
  // height twice.
  if (root_view_.IsMenuBarVisible() == was_visible) {
    return;
  }
  // With a bar of 20, showing it turns a minimum height of 300 into 320, and hiding it turns 320
  // back into 300. A result below 0 becomes 0.
  const int delta =
      shown ? root_view_.GetMenuBarHeight() : -root_view_.GetMenuBarHeight();
  SizeConstraints constraints = GetContentSizeConstraints();
  if (constraints.HasMinimum()) {
    constraints.minimum =
        gfx::Size(constraints.minimum.width(),
                  std::max(constraints.minimum.height() + delta, 0));
  }
  if (constraints.HasMaximum()) {
    constraints.maximum =
        gfx::Size(constraints.maximum.width(),
                  std::max(constraints.maximum.height() + delta, 0));
  }
  // The limits move before the size, or the old maximum could stop the window from growing by the
  // bar.
  SetContentSizeConstraints(constraints);
  SetContentSize(content_size, false);
}

bool WidgetHostWindow::IsMenuBarShown() const {
  return root_view_.IsMenuBarVisible();
}

void WidgetHostWindow::SetAspectRatioLock(double ratio,
                                          const gfx::Size& extra_size) {
  HostWindow::SetAspectRatioLock(ratio, extra_size);
  // The widget takes the ratio as a pair: 1.5 becomes 150 to 100. A ratio of 0 or less is passed
  // as 0.
  widget()->SetAspectRatio(ratio > 0 ? ratio * 100 : 0, 100, extra_size);
}

// Taskbar, appearance and mouse.

void WidgetHostWindow::FlashTaskbarButton(bool flash) {
  if (flash) {
    widget()->FlashFrame(true);
    return;
  }
  FLASHWINFO info{sizeof(FLASHWINFO), GetAcceleratedWidget(), FLASHW_STOP, 0,
                  0};
  FlashWindowEx(&info);
}

void WidgetHostWindow::SetTaskbarHidden(bool hidden) {
  ITaskbarList* list = nullptr;
  if (FAILED(CreateTaskbarList(&list))) {
    return;
  }
  // HrInit has to succeed before any other call on the taskbar list. The list is released in
  // either case.
  if (SUCCEEDED(list->HrInit())) {
    if (hidden) {
      list->DeleteTab(GetAcceleratedWidget());
    } else {
      list->AddTab(GetAcceleratedWidget());
      // A tab that was added again is a new button without thumbnail buttons, so they are put
      // back.
      taskbar_host_.RestoreThumbarButtons(GetAcceleratedWidget());
    }
  }
  list->Release();
}

void WidgetHostWindow::SetPlainFullScreen(bool full_screen) {
  SetFullScreen(full_screen);
}

bool WidgetHostWindow::IsPlainFullScreen() const {
  return IsFullscreen();
}

void WidgetHostWindow::SetKioskMode(bool kiosk) {
  kiosk_ = kiosk;
  SetFullScreen(kiosk);
}

bool WidgetHostWindow::IsKioskMode() const {
  // Full screen can be left by other routes than SetKioskMode, so the flag alone does not prove
  // kiosk mode.
  return kiosk_ && IsFullscreen();
}

bool WidgetHostWindow::IsInTabletMode() const {
  return false;
}

// Sets both the delegate's answer and the window's extended style, and IsActivatable needs both to
// agree. A window that cannot be activated is also taken off the taskbar.
void WidgetHostWindow::SetActivatable(bool activatable) {
  SetCanActivate(activatable);
  const DWORD ex_style = GetExStyle();
  SetExStyle(activatable ? ex_style & ~WS_EX_NOACTIVATE
                         : ex_style | WS_EX_NOACTIVATE);
  SetTaskbarHidden(!activatable);
  Focus(false);
}

bool WidgetHostWindow::IsActivatable() const {
  return CanActivate() && !(GetExStyle() & WS_EX_NOACTIVATE);
}

// Puts the colour in three places: the root view, the class brush that Windows erases with before
// the toolkit has drawn, and the compositor. The brush has no alpha, because ToColorRef drops it.
void WidgetHostWindow::SetBackgroundColor(SkColor color) {
  root_view_.SetBackground(views::CreateSolidBackground(color));
  HWND hwnd = GetAcceleratedWidget();
  HBRUSH brush = CreateSolidBrush(ToColorRef(color));
  const ULONG_PTR previous = SetClassLongPtrW(
      hwnd, GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(brush));
  if (previous) {
    DeleteObject(reinterpret_cast<HGDIOBJ>(previous));
  }
  InvalidateRect(hwnd, nullptr, TRUE);
  if (views::Compositor* compositor = widget()->GetCompositor()) {
    compositor->background_color = color;
  }
}

SkColor WidgetHostWindow::GetBackgroundColor() const {
  const views::Background* background = root_view_.background();
  return background ? background->color() : 0;
}

void WidgetHostWindow::SetShadowEnabled(bool enabled) {
  if (views::NativeWindow* window = GetNativeWindow()) {
    window->SetShadowElevation(enabled ? kInactiveShadowElevation : 0);
  }
}

bool WidgetHostWindow::IsShadowEnabled() const {
  views::NativeWindow* window = GetNativeWindow();
  // An elevation that was not set counts as a shadow, since the system then gives the window its
  // default one; 0 alone means none.
  return !window || !window->shadow_elevation() ||
         *window->shadow_elevation() != 0;
}

// layered_ records that opacity needs the layered style, so SetMouseTransparent knows not to
// remove it.
void WidgetHostWindow::EnsureLayered() {
  if (layered_) {
    return;
  }
  layered_ = true;
  SetExStyle(GetExStyle() | WS_EX_LAYERED);
}

void WidgetHostWindow::SetOpacity(double opacity) {
  // NaN would pass through std::clamp unchanged, and converting it to a byte is undefined.
  if (std::isnan(opacity)) {
    return;
  }
  EnsureLayered();
  const double clamped = std::clamp(opacity, 0.0, 1.0);
  // The byte is cut off, not rounded: 0.5 becomes 127. GetOpacity returns the clamped value, so
  // 1.5 reads back as 1.0.
  SetLayeredWindowAttributes(GetAcceleratedWidget(), 0,
                             static_cast<uint8_t>(clamped * 255), LWA_ALPHA);
  opacity_ = clamped;
}

double WidgetHostWindow::GetOpacity() const {
  return opacity_;
}

void WidgetHostWindow::SetMouseTransparent(bool ignore, bool forward) {
  DWORD ex_style = GetExStyle();
  if (ignore) {
    // WS_EX_TRANSPARENT lets clicks through to windows of other processes only together with the
    // layered style. On the way back the layered bit goes unless opacity still needs it.
    ex_style |= WS_EX_TRANSPARENT | WS_EX_LAYERED;
  } else {
    ex_style &= ~WS_EX_TRANSPARENT;
    if (!layered_) {
      ex_style &= ~WS_EX_LAYERED;
    }
  }
  SetExStyle(ex_style);
  SetMouseForwarding(this, ignore && forward);
}

void WidgetHostWindow::SetCaptureExcluded(bool excluded) {
  widget()->SetAllowScreenshots(!excluded);
}

bool WidgetHostWindow::IsCaptureExcluded() const {
  return !widget()->AreScreenshotsAllowed();
}

// The format PlaceAbove reads, with the handle in decimal, such as "window:1234:0".
std::string WidgetHostWindow::GetCaptureSourceId() const {
  return "window:" +
         std::to_string(reinterpret_cast<uintptr_t>(GetAcceleratedWidget())) +
         ":0";
}

views::NativeWindow* WidgetHostWindow::GetNativeView() const {
  return widget()->GetNativeView();
}

views::NativeWindow* WidgetHostWindow::GetNativeWindow() const {
  return widget()->GetNativeWindow();
}

HWND WidgetHostWindow::GetAcceleratedWidget() const {
  return widget()->GetHWND();
}

void WidgetHostWindow::SetOnAllDesktops(bool visible,
                                        bool /*visible_on_full_screen*/,
                                        bool /*keep_process_type*/) {
  widget()->SetVisibleOnAllWorkspaces(visible);
}

bool WidgetHostWindow::IsOnAllDesktops() const {
  return widget()->IsVisibleOnAllWorkspaces();
}

// The base class keeps the name on every system version, but the DWM attribute used here needs
// Windows 11 22H2.
void WidgetHostWindow::SetBackdropMaterial(const std::string& material) {
  HostWindow::SetBackdropMaterial(material);
  if (base::win::GetVersion() < base::win::Version::WIN11_22H2) {
    return;
  }
  HWND hwnd = GetAcceleratedWidget();
  const DWORD type = BackdropType(material);
  // A frameless window has no frame to show the material in, so margins of -1 extend the frame
  // over the whole client area. The client background and the caption colour are cleared with it
  // so they do not cover the material. Switching to no material sets them all back.
  const bool extend = type >= 2 && !has_frame();
  const int margin = extend ? -1 : 0;
  const MARGINS margins{margin, margin, margin, margin};
  if (FAILED(DwmExtendFrameIntoClientArea(hwnd, &margins))) {
    LOG(ERROR) << "Could not extend the frame into the client area";
  }
  if (FAILED(DwmSetWindowAttribute(hwnd, DWMWA_SYSTEMBACKDROP_TYPE, &type,
                                   sizeof(type)))) {
    LOG(ERROR) << "Could not set the backdrop material " << material;
  }
  if (views::NativeWindow* window = GetNativeWindow()) {
    window->SetSeeThroughClientBackground(extend);
  }
  const DWORD caption = extend ? DWMWA_COLOR_NONE : DWMWA_COLOR_DEFAULT;
  if (FAILED(DwmSetWindowAttribute(hwnd, DWMWA_CAPTION_COLOR, &caption,
                                   sizeof(caption)))) {
    LOG(ERROR) << "Could not set the caption colour";
  }
  // Makes the system redraw the frame as active, so the new material appears at once. The -1 for a
  // frameless window keeps the default handler from painting a title bar.
  DefWindowProcW(hwnd, WM_NCACTIVATE, TRUE, has_frame() ? 0 : -1);
}

bool WidgetHostWindow::IsArranged() const {
  // Looked up once per process. Where the system lacks the function, no window counts as arranged.
  static const IsWindowArrangedFunction query = GetArrangedWindowQuery();
  return query && query(GetAcceleratedWidget());
}

// Just stores the choice; it shows when ApplyFrameAccentColor next runs, on an activation change
// or a change of the system's colours.
void WidgetHostWindow::SetFrameAccentColor(const FrameAccentColor& color) {
  frame_accent_color() = color;
}

// A chosen colour is used as it is, true takes the system's accent and false the default colour.
// The caption is coloured only with a thick frame, the border in both cases.
void WidgetHostWindow::ApplyFrameAccentColor(bool active) {
  if (base::win::GetVersion() < base::win::Version::WIN11) {
    return;
  }
  DWORD color = DWMWA_COLOR_DEFAULT;
  const FrameAccentColor& accent = frame_accent_color();
  if (std::holds_alternative<SkColor>(accent)) {
    color = ToColorRef(std::get<SkColor>(accent));
  } else if (std::holds_alternative<bool>(accent)) {
    if (std::get<bool>(accent)) {
      color = SystemAccentColorRef();
    }
  } else {
    // Following the system: its setting for title bars, while active.
    DWORD on_title_bars = 0;
    if (ReadCurrentUserRegistryDword(win_names::kDwmSettingsKey,
                                     win_names::kAccentOnTitleBarsValue,
                                     &on_title_bars) &&
        on_title_bars && active) {
      color = SystemAccentColorRef();
    }
  }
  HWND hwnd = GetAcceleratedWidget();
  if (thick_frame_ && FAILED(DwmSetWindowAttribute(hwnd, DWMWA_CAPTION_COLOR,
                                                   &color, sizeof(color)))) {
    LOG(WARNING) << win_names::kCaptionColorFailed;
  }
  if (FAILED(DwmSetWindowAttribute(hwnd, DWMWA_BORDER_COLOR, &color,
                                   sizeof(color)))) {
    LOG(WARNING) << win_names::kBorderColorFailed;
  }
}

// Resolves the stored choice to what is in use: false and a fixed colour come back as they are,
// while true or no choice becomes the system's accent colour, or false if it cannot be read.
FrameAccentColor WidgetHostWindow::GetFrameAccentColor() const {
  const FrameAccentColor accent = HostWindow::GetFrameAccentColor();
  if (std::holds_alternative<bool>(accent) && !std::get<bool>(accent)) {
    return false;
  }
  if (std::holds_alternative<SkColor>(accent)) {
    return accent;
  }
  DWORD value = 0;
  if (!ReadCurrentUserRegistryDword(system_colors_names::kAccentKey,
                                    system_colors_names::kAccentValue,
                                    &value)) {
    return false;
  }
  return FromColorRef(value & 0xFFFFFF);
}

void WidgetHostWindow::SetTitleBarOverlay(const ScriptDictionary& options,
                                          gin::Arguments* args) {
  if (!title_bar_hidden() || !title_bar_overlay_enabled()) {
    ThrowErrorForArguments(args, names::kOverlayNotInUseError);
    return;
  }
  std::string text;
  if (options.Get(names::kOverlayColorOption, &text)) {
    std::optional<SkColor> color = ParseColorString(text);
    if (!color) {
      ThrowErrorForArguments(args, names::kOverlayColorError);
      return;
    }
    overlay_color_ = *color;
  }
  if (options.Get(names::kOverlaySymbolColorOption, &text)) {
    std::optional<SkColor> color = ParseColorString(text);
    if (!color) {
      ThrowErrorForArguments(args, names::kOverlaySymbolColorError);
      return;
    }
    overlay_symbol_color_ = *color;
  }
  int32_t height = 0;
  if (options.Get(names::kOverlayHeightOption, &height)) {
    set_overlay_height(height);
  }
  NotifyOverlayRectChanged();
}

// Windows does not take ownership of icons set by message, so both handles must stay valid while
// the window shows them.
void WidgetHostWindow::SetIcon(HICON small_icon, HICON big_icon) {
  small_icon_ = small_icon;
  big_icon_ = big_icon;
  HWND hwnd = GetAcceleratedWidget();
  SendMessageW(hwnd, WM_SETICON, ICON_SMALL,
               reinterpret_cast<LPARAM>(small_icon));
  SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big_icon));
}

// Message handling.

gfx::Rect WidgetHostWindow::CurrentPhysicalRect() const {
  RECT rect{};
  GetWindowRect(GetAcceleratedWidget(), &rect);
  return FromRECT(rect);
}

// Returns true when the message is finished with its answer in `result`, and false to let the
// toolkit and the system handle it. Several cases only observe and return false.
bool WidgetHostWindow::HandleWindowMessage(UINT message,
                                           WPARAM wparam,
                                           LPARAM lparam,
                                           LRESULT* result) {
  base::WeakPtr<HostWindow> alive = GetWeakPtr();
  NotifyWindowMessageReceived(message, wparam, lparam);
  // A hook may have closed the window.
  if (!alive || widget_destroyed_) {
    return false;
  }
  // Messages the placement sends of its own get the system's handling.
  if (placement_guard_) {
    if (message == WM_NCCALCSIZE) {
      return false;
    }
    *result = DefWindowProcW(GetAcceleratedWidget(), message, wparam, lparam);
    return true;
  }
  // The shell sends this when it has made the window's taskbar button, also after it restarts.
  // Thumbnail buttons can be added from then on.
  if (message == taskbar_button_message_) {
    taskbar_host_.RestoreThumbarButtons(GetAcceleratedWidget());
    *result = 0;
    return true;
  }
  switch (message) {
    case WM_COMMAND:
      // Thumbnail clicks arrive as WM_COMMAND with THBN_CLICKED in the high word and the button's
      // id in the low word.
      if (HIWORD(wparam) != THBN_CLICKED) {
        return false;
      }
      *result = 0;
      return taskbar_host_.HandleThumbarButtonEvent(LOWORD(wparam));
    case WM_SIZE:
      HandleSizeMessage(wparam);
      return false;
    case WM_SIZING:
    case WM_MOVING:
      *result = TRUE;
      return HandleSizingMessage(message == WM_SIZING, wparam, lparam);
    case WM_EXITSIZEMOVE:
      HandleExitSizeMove();
      return false;
    case WM_SYSCOMMAND: {
      // Windows uses the low four bits of the command itself, so they are masked off before
      // comparing.
      const UINT command = static_cast<UINT>(wparam & 0xFFF0);
      if (command == SC_MINIMIZE) {
        // Recorded now, because a minimized window no longer counts as arranged and
        // HandleSizeMessage needs the earlier answer.
        arranged_when_minimized_ = IsArranged();
      } else if (command == SC_MAXIMIZE && is_transparent()) {
        *result = 0;
        return true;
      }
      return false;
    }
    case kWmInitMenu:
      // A transparent window does its maximizing with bounds, so the system's own maximize and
      // restore items are greyed out.
      if (is_transparent()) {
        HMENU menu = GetSystemMenu(GetAcceleratedWidget(), FALSE);
        EnableMenuItem(menu, SC_MAXIMIZE, MF_BYCOMMAND | MF_GRAYED);
        EnableMenuItem(menu, SC_RESTORE, MF_BYCOMMAND | MF_GRAYED);
      }
      return false;
    case WM_CONTEXTMENU: {
      if (!thick_frame_) {
        return false;
      }
      bool prevent = false;
      // The coordinates are signed 16-bit values: 0xFFF6 is -10, a point on a monitor left of the
      // main one. If no listener prevents it, the system menu opens as usual.
      NotifySystemContextMenu(static_cast<int16_t>(lparam & 0xFFFF),
                              static_cast<int16_t>((lparam >> 16) & 0xFFFF),
                              &prevent);
      *result = 0;
      return prevent;
    }
    case WM_APPCOMMAND:
      // The top four bits of the high word name the device and are masked off: 0x8001 is command
      // 1, "browser-backward".
      NotifyAppCommand(
          AppCommandName(static_cast<unsigned>((lparam >> 16) & 0x0FFF)));
      return false;
    case WM_DWMCOLORIZATIONCOLORCHANGED:
      ApplyFrameAccentColor(IsActive());
      return false;
    default:
      return HandleSessionAndSystemMessage(message, wparam, lparam, result);
  }
}

// Follows the window's state through WM_SIZE and turns changes into notices. WM_SIZE with
// SIZE_RESTORED also comes for every plain resize; in the normal state that changes nothing and
// sends no notice.
void WidgetHostWindow::HandleSizeMessage(WPARAM kind) {
  if (kind == SIZE_MINIMIZED || kind == SIZE_MAXIMIZED) {
    WINDOWPLACEMENT placement{};
    placement.length = sizeof(placement);
    // An arranged window's normal position is not taken over if it was arranged when minimized, so
    // the earlier value stays.
    if (GetWindowPlacement(GetAcceleratedWidget(), &placement) &&
        !arranged_when_minimized_) {
      normal_placement_ = FromRECT(placement.rcNormalPosition);
    }
  }
  switch (kind) {
    case SIZE_MAXIMIZED:
      if (window_state_ == WindowState::kMaximized) {
        return;
      }
      // Going straight from minimized to maximized is reported as a restore followed by a
      // maximize.
      if (window_state_ == WindowState::kMinimized) {
        NotifyRestore();
        arranged_when_minimized_ = false;
      }
      window_state_ = WindowState::kMaximized;
      NotifyMaximize();
      ResetCaptionButtons();
      break;
    case SIZE_MINIMIZED:
      if (window_state_ != WindowState::kMinimized) {
        state_before_minimize_ = window_state_;
        window_state_ = WindowState::kMinimized;
        NotifyMinimize();
      }
      return;
    case SIZE_RESTORED:
      if (window_state_ == WindowState::kMinimized) {
        // A window minimized from full screen returns there and reports entering it; from any
        // other state it becomes normal and reports a restore.
        if (state_before_minimize_ == WindowState::kFullScreen) {
          window_state_ = WindowState::kFullScreen;
          NotifyEnterFullScreen();
        } else {
          window_state_ = WindowState::kNormal;
          NotifyRestore();
          arranged_when_minimized_ = false;
        }
      } else if (window_state_ == WindowState::kMaximized) {
        window_state_ = WindowState::kNormal;
        NotifyUnmaximize();
      }
      ResetCaptionButtons();
      break;
    default:
      return;
  }
}

// Null outside overlay mode, before the frame view exists, or if that view was built without a
// row.
CaptionButtonRow* WidgetHostWindow::caption_button_row() const {
  if (!title_bar_hidden() || !title_bar_overlay_enabled() ||
      !widget()->frame_view()) {
    return nullptr;
  }
  return static_cast<WindowsFrameView*>(widget()->frame_view())->caption_row();
}

void WidgetHostWindow::ResetCaptionButtons() {
  if (!title_bar_hidden() || !title_bar_overlay_enabled() ||
      !widget()->frame_view()) {
    return;
  }
  if (CaptionButtonRow* row =
          static_cast<WindowsFrameView*>(widget()->frame_view())
              ->caption_row()) {
    row->ResetButtonStates();
  }
}

// Asks listeners whether a step of a user's drag may happen. The flags set here last until
// HandleExitSizeMove, even if the step is prevented.
bool WidgetHostWindow::HandleSizingMessage(bool sizing,
                                           WPARAM edge,
                                           LPARAM rect_param) {
  RECT* rect = reinterpret_cast<RECT*>(rect_param);
  if (!rect) {
    return false;
  }
  HWND hwnd = GetAcceleratedWidget();
  const gfx::Rect bounds = ScreenToDipRect(hwnd, FromRECT(*rect));
  bool prevent = false;
  if (sizing) {
    sizing_ = true;
    // Windows numbers the dragged edges from 1 to 8, so the left edge, 1, becomes index 0 and the
    // bottom-right corner, 8, becomes 7. WindowEdge must list its values in that order.
    const int32_t index =
        std::clamp<int32_t>(static_cast<int32_t>(edge) - 1, 0, 7);
    NotifyWillResize(bounds, static_cast<WindowEdge>(index), &prevent);
  } else {
    moving_ = true;
    NotifyWillMove(bounds, &prevent);
    // Listeners are told even when the window is not movable; their consent just cannot override
    // it.
    prevent = prevent || !movable_;
  }
  // Windows uses the rectangle as it stands on return, so writing the current one back holds the
  // window in place.
  if (prevent) {
    *rect = ToRECT(CurrentPhysicalRect());
  }
  return prevent;
}

void WidgetHostWindow::HandleExitSizeMove() {
  if (sizing_) {
    NotifyResized();
  }
  if (moving_) {
    NotifyMoved();
  }
  // Cleared before SetBounds below, which would otherwise take the drag as still running and store
  // the bounds as pending again.
  sizing_ = false;
  moving_ = false;
  if (pending_bounds_) {
    const gfx::Rect bounds = *pending_bounds_;
    pending_bounds_.reset();
    SetBounds(bounds, false);
  }
}

// The corner attribute exists from Windows 11 on; older systems are left as they are.
void SetWindowCornerPreference(WidgetHostWindow* window, bool rounded) {
  if (base::win::GetVersion() < base::win::Version::WIN11) {
    return;
  }
  const DWORD preference = rounded ? DWMWCP_ROUND : DWMWCP_DONOTROUND;
  if (FAILED(DwmSetWindowAttribute(window->GetAcceleratedWidget(),
                                   DWMWA_WINDOW_CORNER_PREFERENCE, &preference,
                                   sizeof(preference)))) {
    LOG(ERROR) << "Could not set the corner preference " << preference;
  }
}

void SetMouseForwarding(WidgetHostWindow* window, bool forward) {
  MouseForwarding& forwarding = GetMouseForwarding();
  // Each window is thus inserted, subclassed and removed once per change, however often it is
  // called.
  if (forward == window->mouse_forwarding()) {
    return;
  }
  window->set_mouse_forwarding(forward);
  HWND child = window->first_child_window();
  if (forward) {
    forwarding.windows.insert(window);
    if (child) {
      // The id 1 together with the procedure identifies the subclass, so the removal below must
      // use the same pair.
      SetWindowSubclass(child, &ForwardingSubclassProcedure, 1,
                        reinterpret_cast<DWORD_PTR>(window));
    }
    if (!forwarding.hook) {
      forwarding.hook =
          SetWindowsHookExW(WH_MOUSE_LL, &MouseHookProcedure, nullptr, 0);
    }
    return;
  }
  forwarding.windows.erase(window);
  if (child) {
    RemoveWindowSubclass(child, &ForwardingSubclassProcedure, 1);
  }
  // The hook runs for every mouse event on the desktop, so it goes as soon as no window needs it.
  // Clearing the handle lets the next window install it again.
  if (forwarding.windows.empty() && forwarding.hook) {
    UnhookWindowsHookEx(forwarding.hook);
    forwarding.hook = nullptr;
  }
}

}  // namespace vireo
