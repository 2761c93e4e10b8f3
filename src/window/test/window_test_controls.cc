#include "src/window/test/window_test_controls.h"

#include <node.h>
#include <v8.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/base/no_destructor.h"
#include "platform/base/win/windows_version.h"
#include "platform/blink/public/common/input/web_input_event.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/render_process_host.h"
#include "platform/content/public/browser/render_process_host_observer.h"
#include "platform/content/public/browser/render_widget_host_view.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/gin/arguments.h"
#include "platform/gin/converter.h"
#include "platform/ui/events/event.h"
#include "platform/ui/gfx/geometry/rect.h"
#include "platform/ui/gfx/icon_util.h"
#include "platform/win/window_world.h"
#include "src/bridge/module_binding.h"
#include "src/bridge/script_dictionary.h"
#include "src/contents/web_contents_wrapper.h"
#include "src/devtools/devtools_front_end_host.h"
#include "src/devtools/web_preferences_holder.h"
#include "src/window/caption_button_row.h"
#include "src/window/test/taskbar_test_controls.h"
#include "src/window/view_wrapper.h"
#include "src/window/web_page_view_wrapper.h"
#include "src/window/widget_host_window.h"
#include "src/window/window_native_widget.h"
#include "src/window/window_registry.h"
#include "src/window/window_tree_host_win.h"
#include "src/window/window_wrapper.h"

namespace vireo {
namespace {

HWND HandleOf(v8::Isolate* isolate, v8::Local<v8::Value> window) {
  WindowWrapper* wrapper = WindowWrapper::FromV8(isolate, window);
  return wrapper ? wrapper->host_window()->GetAcceleratedWidget() : nullptr;
}

std::vector<int32_t> RectList(const RECT& rect) {
  return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

// Sends `message` to the window as the system would; false for a window
// that has none.
bool InjectMessage(v8::Isolate* isolate,
                   v8::Local<v8::Value> window,
                   uint32_t message,
                   double wparam,
                   double lparam) {
  HWND hwnd = HandleOf(isolate, window);
  if (!hwnd) {
    return false;
  }
  win::InjectMessageForTesting(hwnd, message, static_cast<WPARAM>(wparam),
                               static_cast<LPARAM>(lparam));
  return true;
}

// A sizing step of the user dragging `edge` (1 to 8) to the physical
// rectangle; the rectangle the window leaves, as [x, y, w, h].
std::vector<int32_t> InjectSizing(v8::Isolate* isolate,
                                  v8::Local<v8::Value> window,
                                  int32_t edge,
                                  int32_t x,
                                  int32_t y,
                                  int32_t width,
                                  int32_t height) {
  HWND hwnd = HandleOf(isolate, window);
  RECT rect{x, y, x + width, y + height};
  if (hwnd) {
    win::InjectMessageForTesting(hwnd, WM_SIZING, static_cast<WPARAM>(edge),
                                 reinterpret_cast<LPARAM>(&rect));
  }
  return RectList(rect);
}

// Moves the window as the user would, in physical pixels.
bool MoveWindow(v8::Isolate* isolate,
                v8::Local<v8::Value> window,
                int32_t x,
                int32_t y,
                int32_t width,
                int32_t height) {
  HWND hwnd = HandleOf(isolate, window);
  if (!hwnd) {
    return false;
  }
  win::MoveWindowForTesting(hwnd, {x, y, x + width, y + height});
  return true;
}

bool DeliverMouseMove(int32_t x, int32_t y) {
  return win::DeliverMouseMoveForTesting({x, y});
}

// 21, 22 or 23 and up.
void SetWindowsVersion(int32_t version) {
  base::win::SetVersionForTesting(static_cast<base::win::Version>(version));
}

// A list of {bounds: [x, y, w, h], workArea: [...], dpi}.
bool SetDisplays(v8::Isolate* isolate, v8::Local<v8::Value> list) {
  std::vector<v8::Local<v8::Object>> displays;
  if (!gin::ConvertFromV8(isolate, list, &displays) || displays.empty()) {
    return false;
  }
  std::vector<win::MonitorSpec> monitors;
  for (v8::Local<v8::Object> object : displays) {
    ScriptDictionary display(isolate, object);
    std::vector<int32_t> bounds;
    std::vector<int32_t> work;
    uint32_t dpi = 96;
    if (!display.Get("bounds", &bounds) || !display.Get("workArea", &work) ||
        bounds.size() != 4 || work.size() != 4) {
      return false;
    }
    display.Get("dpi", &dpi);
    monitors.push_back(
        {{bounds[0], bounds[1], bounds[0] + bounds[2], bounds[1] + bounds[3]},
         {work[0], work[1], work[0] + work[2], work[1] + work[3]},
         dpi});
  }
  win::SetMonitorsForTesting(monitors);
  return true;
}

// Everything the window world keeps of the window; null when it has none.
v8::Local<v8::Value> ReadRecord(v8::Isolate* isolate,
                                v8::Local<v8::Value> window) {
  const win::WindowRecord* record =
      win::GetWindowRecordForTesting(HandleOf(isolate, window));
  if (!record) {
    return v8::Null(isolate);
  }
  ScriptDictionary out = ScriptDictionary::CreateEmpty(isolate);
  out.Set("style", record->style);
  out.Set("exStyle", record->ex_style);
  out.Set("hasOwner", record->owner != nullptr);
  out.Set("enabled", record->enabled);
  out.Set("rect", RectList(record->rect));
  out.Set("normalRect", RectList(record->normal_rect));
  out.Set("showCommand", record->show_command);
  out.Set("inTaskbar", record->in_taskbar);
  out.Set("layeredAlpha", record->layered_alpha
                              ? static_cast<int32_t>(*record->layered_alpha)
                              : -1);
  ScriptDictionary dwm = ScriptDictionary::CreateEmpty(isolate);
  for (const auto& [attribute, value] : record->dwm_attributes) {
    dwm.Set(std::to_string(attribute), value);
  }
  out.Set("dwm", dwm);
  out.Set("closeItemState", record->system_menu.at(SC_CLOSE));
  out.Set("subclasses", static_cast<int32_t>(record->subclasses.size()));
  out.Set("postedMessages", static_cast<int32_t>(record->posted.size()));
  // Each icon as the width of its pixels, 0 when there is none.
  out.Set("bigIcon",
          IconUtil::CreateSkBitmapFromHICON(record->big_icon).width());
  out.Set("smallIcon",
          IconUtil::CreateSkBitmapFromHICON(record->small_icon).width());
  return out.GetHandle();
}

std::vector<std::string> Journal() {
  return win::WindowJournalForTesting();
}

int32_t MouseHookCount() {
  return win::InstalledMouseHookCountForTesting();
}

// The view's clip path as [radius] (empty when not clipped).
// What a web-page view gives its page: {flex: [minimum rule, maximum rule,
// height for width, order, weight, cross alignment] or null, cornerRadii:
// the page's four radii, pageBackground: the page's own background colour
// or null, preferencesBackground: the colour its preferences keep or
// null}; null for anything else.
v8::Local<v8::Value> PageViewState(v8::Isolate* isolate,
                                   v8::Local<v8::Value> value) {
  WebPageViewWrapper* view = WebPageViewWrapper::FromV8(isolate, value);
  if (!view || !view->view()) {
    return v8::Null(isolate);
  }
  ScriptDictionary out = ScriptDictionary::CreateEmpty(isolate);
  if (const std::optional<views::FlexBehavior>& flex =
          view->view()->GetFlexBehavior()) {
    out.Set("flex", std::vector<int32_t>{
                        static_cast<int32_t>(flex->minimum_rule),
                        static_cast<int32_t>(flex->maximum_rule),
                        flex->adjust_height_for_width ? 1 : 0, flex->order,
                        flex->weight,
                        static_cast<int32_t>(flex->cross_axis_alignment)});
  } else {
    out.SetValue("flex", v8::Null(isolate));
  }
  WebContentsWrapper* contents = view->GetContentsHandle().second;
  std::vector<double> radii;
  DevToolsFrontEndHost* host = contents ? contents->front_end_host() : nullptr;
  if (host && host->GetView()) {
    for (float radius : host->GetView()->corner_radii()) {
      radii.push_back(radius);
    }
  }
  out.Set("cornerRadii", radii);
  content::WebContents* page = contents ? contents->web_contents() : nullptr;
  std::optional<uint32_t> base =
      page ? page->GetPageBaseBackgroundColor() : std::nullopt;
  out.SetValue("pageBackground",
               base ? v8::Number::New(isolate, *base).As<v8::Value>()
                    : v8::Null(isolate).As<v8::Value>());
  content::RenderFrameHost* main = page ? page->GetPrimaryMainFrame() : nullptr;
  content::RenderWidgetHostView* widget = main ? main->GetView() : nullptr;
  std::optional<uint32_t> shown =
      widget ? widget->GetContentBackgroundColor() : std::nullopt;
  out.SetValue("viewBackground",
               shown ? v8::Number::New(isolate, *shown).As<v8::Value>()
                     : v8::Null(isolate).As<v8::Value>());
  WebPreferencesHolder* holder =
      page ? WebPreferencesHolder::FromWebContents(page) : nullptr;
  out.SetValue("preferencesBackground",
               holder && holder->background_color()
                   ? v8::Number::New(isolate, *holder->background_color())
                         .As<v8::Value>()
                   : v8::Null(isolate).As<v8::Value>());
  return out.GetHandle();
}

// The user presses a mouse button in the page, or its renderer answers
// again after a hang; false without a page.
bool PageMouseDown(v8::Isolate* isolate, v8::Local<v8::Value> contents) {
  auto* wrapper = static_cast<WebContentsWrapper*>(UnwrapWrappedObject(
      isolate, contents, &WebContentsWrapper::kWrapperInfo));
  if (!wrapper || !wrapper->web_contents()) {
    return false;
  }
  blink::WebMouseEvent press;
  press.SetType(blink::WebInputEvent::kMouseDown);
  wrapper->web_contents()->ForwardMouseEvent(press);
  return true;
}

bool PageResponsive(v8::Isolate* isolate, v8::Local<v8::Value> contents) {
  auto* wrapper = static_cast<WebContentsWrapper*>(UnwrapWrappedObject(
      isolate, contents, &WebContentsWrapper::kWrapperInfo));
  if (!wrapper || !wrapper->web_contents()) {
    return false;
  }
  wrapper->web_contents()->OnRendererResponsive();
  return true;
}

std::vector<double> ClipRadii(v8::Isolate* isolate, v8::Local<v8::Value> view) {
  ViewWrapper* wrapper = ViewWrapper::FromV8(isolate, view);
  std::vector<double> radii;
  if (!wrapper || !wrapper->view()) {
    return radii;
  }
  for (const SkPath::RoundRect& rect :
       wrapper->view()->clip_path().round_rects()) {
    radii.push_back(rect.radius_x);
  }
  return radii;
}

// The preferred size the view's layout asks for.
std::vector<int32_t> PreferredSize(v8::Isolate* isolate,
                                   v8::Local<v8::Value> view) {
  ViewWrapper* wrapper = ViewWrapper::FromV8(isolate, view);
  if (!wrapper || !wrapper->view()) {
    return {};
  }
  const gfx::Size size = wrapper->view()->GetPreferredSize();
  return {size.width(), size.height()};
}

// Declares the page's draggable areas, each [x, y, w, h, draggable], as
// its renderer would.
bool SetDragRegions(v8::Isolate* isolate,
                    v8::Local<v8::Value> contents,
                    const std::vector<std::vector<int32_t>>& rects) {
  auto* wrapper = static_cast<WebContentsWrapper*>(UnwrapWrappedObject(
      isolate, contents, &WebContentsWrapper::kWrapperInfo));
  if (!wrapper) {
    return false;
  }
  std::vector<content::DraggableRegion> regions;
  for (const std::vector<int32_t>& rect : rects) {
    if (rect.size() == 5) {
      regions.push_back({rect[0], rect[1], rect[2], rect[3], rect[4] != 0});
    }
  }
  wrapper->DraggableRegionsChanged(regions, wrapper->web_contents());
  return true;
}

// Whether the web-contents object still has its engine contents.
bool HasPage(v8::Isolate* isolate, v8::Local<v8::Value> contents) {
  auto* wrapper = static_cast<WebContentsWrapper*>(UnwrapWrappedObject(
      isolate, contents, &WebContentsWrapper::kWrapperInfo));
  return wrapper && wrapper->web_contents();
}

// The page's main document reports `title`, as its renderer would.
bool SetDocumentTitle(v8::Isolate* isolate,
                      v8::Local<v8::Value> contents,
                      const std::u16string& title) {
  auto* wrapper = static_cast<WebContentsWrapper*>(UnwrapWrappedObject(
      isolate, contents, &WebContentsWrapper::kWrapperInfo));
  if (!wrapper || !wrapper->web_contents()) {
    return false;
  }
  content::WebContents* page = wrapper->web_contents();
  page->OnDocumentTitle(page->GetPrimaryMainFrame(), title);
  return true;
}

// The process of the page's main frame ends with `status` and `exit_code`,
// as a renderer child that crashed or was killed would.
bool EndRenderer(v8::Isolate* isolate,
                 v8::Local<v8::Value> contents,
                 int32_t status,
                 int32_t exit_code) {
  auto* wrapper = static_cast<WebContentsWrapper*>(UnwrapWrappedObject(
      isolate, contents, &WebContentsWrapper::kWrapperInfo));
  if (!wrapper || !wrapper->web_contents() || status < 0 ||
      status > static_cast<int32_t>(content::TerminationStatus::kMaxValue)) {
    return false;
  }
  content::RenderFrameHost* frame =
      wrapper->web_contents()->GetPrimaryMainFrame();
  if (!frame) {
    return false;
  }
  frame->GetProcess()->ProcessExited(
      {static_cast<content::TerminationStatus>(status), exit_code});
  return true;
}

// The operating-system process of the page's main-frame renderer; 0 while
// none runs.
int32_t RendererPid(v8::Isolate* isolate, v8::Local<v8::Value> contents) {
  auto* wrapper = static_cast<WebContentsWrapper*>(UnwrapWrappedObject(
      isolate, contents, &WebContentsWrapper::kWrapperInfo));
  content::RenderFrameHost* frame =
      wrapper && wrapper->web_contents()
          ? wrapper->web_contents()->GetPrimaryMainFrame()
          : nullptr;
  return frame ? static_cast<int32_t>(frame->GetProcess()->GetProcessPid()) : 0;
}

// Whether the window's compositor slows down in the background; false for
// a window without one.
bool WindowThrottles(v8::Isolate* isolate, v8::Local<v8::Value> window) {
  WindowWrapper* wrapper = WindowWrapper::FromV8(isolate, window);
  views::Widget* widget = wrapper && wrapper->host_window()
                              ? wrapper->host_window()->widget()
                              : nullptr;
  views::Compositor* compositor = widget ? widget->GetCompositor() : nullptr;
  return compositor && compositor->background_throttling;
}

// How often the page's renderer preferences were handed to its renderer.
int32_t RendererPrefsSyncCount(v8::Isolate* isolate,
                               v8::Local<v8::Value> contents) {
  auto* wrapper = static_cast<WebContentsWrapper*>(UnwrapWrappedObject(
      isolate, contents, &WebContentsWrapper::kWrapperInfo));
  return wrapper && wrapper->web_contents()
             ? wrapper->web_contents()->renderer_prefs_sync_count()
             : 0;
}

// Every frame host of the page as [frame-tree-node id, parent's node id
// (-1 for none), process id, routing id, lifecycle state, URL, name, the
// renderer's operating-system process or 0].
v8::Local<v8::Value> FrameHosts(v8::Isolate* isolate,
                                v8::Local<v8::Value> contents) {
  auto* wrapper = static_cast<WebContentsWrapper*>(UnwrapWrappedObject(
      isolate, contents, &WebContentsWrapper::kWrapperInfo));
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> list = v8::Array::New(isolate);
  if (!wrapper || !wrapper->web_contents()) {
    return list;
  }
  uint32_t index = 0;
  for (content::RenderFrameHost* frame :
       wrapper->web_contents()->GetAllFrameHosts()) {
    content::RenderFrameHost* parent = frame->GetParent();
    std::vector<v8::Local<v8::Value>> row = {
        gin::ConvertToV8(isolate, frame->GetFrameTreeNodeId()),
        gin::ConvertToV8(isolate, parent ? parent->GetFrameTreeNodeId() : -1),
        gin::ConvertToV8(isolate, frame->GetProcess()->GetID()),
        gin::ConvertToV8(isolate, frame->GetRoutingID()),
        gin::ConvertToV8(isolate,
                         static_cast<int32_t>(frame->GetLifecycleState())),
        gin::StringToV8(isolate, frame->GetLastCommittedURL().spec()),
        gin::StringToV8(isolate, frame->GetFrameName()),
        gin::ConvertToV8(isolate, static_cast<int32_t>(
                                      frame->GetProcess()->GetProcessPid())),
    };
    list->Set(context, index++, v8::Array::New(isolate, row.data(), row.size()))
        .Check();
  }
  return list;
}

// The page's background colour from its web preferences as a number;
// null without one.
v8::Local<v8::Value> PageBackgroundColor(v8::Isolate* isolate,
                                         v8::Local<v8::Value> contents) {
  auto* wrapper = static_cast<WebContentsWrapper*>(UnwrapWrappedObject(
      isolate, contents, &WebContentsWrapper::kWrapperInfo));
  WebPreferencesHolder* holder =
      wrapper ? WebPreferencesHolder::FromWebContents(wrapper->web_contents())
              : nullptr;
  if (!holder || !holder->background_color()) {
    return v8::Null(isolate);
  }
  return v8::Number::New(isolate, *holder->background_color());
}

// The page's main document gets a before-unload handler answering
// `proceed`, as its renderer would report.
bool SetBeforeUnload(v8::Isolate* isolate,
                     v8::Local<v8::Value> contents,
                     bool proceed) {
  auto* wrapper = static_cast<WebContentsWrapper*>(UnwrapWrappedObject(
      isolate, contents, &WebContentsWrapper::kWrapperInfo));
  if (!wrapper || !wrapper->web_contents()) {
    return false;
  }
  content::WebContents* page = wrapper->web_contents();
  page->OnDocumentBeforeUnload(page->GetPrimaryMainFrame(), proceed);
  return true;
}

// The page asks for new window bounds [x, y, w, h], as its renderer would.
bool RequestPageBounds(v8::Isolate* isolate,
                       v8::Local<v8::Value> contents,
                       const std::vector<int32_t>& rect) {
  auto* wrapper = static_cast<WebContentsWrapper*>(UnwrapWrappedObject(
      isolate, contents, &WebContentsWrapper::kWrapperInfo));
  if (!wrapper || !wrapper->web_contents() || rect.size() != 4) {
    return false;
  }
  wrapper->web_contents()->RequestBoundsFromPage(
      gfx::Rect(rect[0], rect[1], rect[2], rect[3]));
  return true;
}

// The page enters (true) or leaves HTML full screen, as its renderer would.
bool SetPageFullScreen(v8::Isolate* isolate,
                       v8::Local<v8::Value> contents,
                       bool enter) {
  auto* wrapper = static_cast<WebContentsWrapper*>(UnwrapWrappedObject(
      isolate, contents, &WebContentsWrapper::kWrapperInfo));
  if (!wrapper || !wrapper->web_contents()) {
    return false;
  }
  content::WebContents* page = wrapper->web_contents();
  if (enter) {
    page->EnterFullscreenFromPage(page->GetPrimaryMainFrame());
  } else {
    page->ExitFullscreen();
  }
  return true;
}

// What the page was told of its window: [visible, focused, window active,
// overlay x, y, w, h]; empty for a value that is no live page.
std::vector<int32_t> PageState(v8::Isolate* isolate,
                               v8::Local<v8::Value> contents) {
  auto* wrapper = static_cast<WebContentsWrapper*>(UnwrapWrappedObject(
      isolate, contents, &WebContentsWrapper::kWrapperInfo));
  if (!wrapper || !wrapper->web_contents()) {
    return {};
  }
  content::WebContents* page = wrapper->web_contents();
  const gfx::Rect& overlay = page->GetWindowControlsOverlayRect();
  return {page->IsVisible(), page->HasPageFocus(), page->IsWindowActive(),
          overlay.x(),       overlay.y(),          overlay.width(),
          overlay.height()};
}

// Counts the registry's cancelled-close notices from its first use on.
class CloseCancelledCounter : public WindowRegistryObserver {
 public:
  CloseCancelledCounter() { WindowRegistry::GetInstance()->AddObserver(this); }
  void OnWindowCloseCancelled(HostWindow* /*window*/) override { ++count; }
  int32_t count = 0;
};

int32_t CloseCancelledCount() {
  static base::NoDestructor<CloseCancelledCounter> counter;
  return counter->count;
}

// The window's non-client hit test at a point of its root view; -1 for a
// value that is no window.
int32_t HitTest(v8::Isolate* isolate,
                v8::Local<v8::Value> window,
                int32_t x,
                int32_t y) {
  WindowWrapper* wrapper = WindowWrapper::FromV8(isolate, window);
  if (!wrapper || !wrapper->host_window()) {
    return -1;
  }
  return wrapper->host_window()->NonClientHitTest(gfx::Point(x, y));
}

// Presses and releases the left button over the close caption button of
// the window's title-bar overlay; false when it shows none.
bool PressCloseButton(v8::Isolate* isolate, v8::Local<v8::Value> window) {
  WindowWrapper* wrapper = WindowWrapper::FromV8(isolate, window);
  auto* host = wrapper ? static_cast<WidgetHostWindow*>(wrapper->host_window())
                       : nullptr;
  CaptionButtonRow* row = host ? host->caption_button_row() : nullptr;
  CaptionButton* button = row ? row->close_button() : nullptr;
  // A button without a size takes no click.
  if (!button || !button->GetVisible() || button->bounds().IsEmpty()) {
    return false;
  }
  const gfx::Point centre(button->width() / 2, button->height() / 2);
  const ui::MouseEvent press(ui::EventType::kMousePressed, centre,
                             ui::EF_LEFT_MOUSE_BUTTON,
                             ui::EF_LEFT_MOUSE_BUTTON);
  const ui::MouseEvent release(ui::EventType::kMouseReleased, centre,
                               ui::EF_LEFT_MOUSE_BUTTON,
                               ui::EF_LEFT_MOUSE_BUTTON);
  if (!button->OnMousePressed(press)) {
    return false;
  }
  button->OnMouseReleased(release);
  return true;
}

// A right click on the window's frame at a point of its client area; the
// hit-test code the toolkit's own handling of it saw, or -1 when it did not
// handle it.
int32_t FrameRightClick(v8::Isolate* isolate,
                        v8::Local<v8::Value> window,
                        int32_t x,
                        int32_t y) {
  WindowWrapper* wrapper = WindowWrapper::FromV8(isolate, window);
  auto* host = wrapper ? static_cast<WidgetHostWindow*>(wrapper->host_window())
                       : nullptr;
  HWND hwnd = host ? host->GetAcceleratedWidget() : nullptr;
  if (!hwnd) {
    return -1;
  }
  auto* native_widget =
      static_cast<WindowNativeWidget*>(host->widget()->native_widget());
  WindowTreeHostWin* tree_host = native_widget->window_tree_host();
  tree_host->ClearEngineCalls();
  POINT origin{0, 0};
  ScreenToClient(hwnd, &origin);
  const LPARAM point = ((static_cast<LPARAM>(y - origin.y) & 0xFFFF) << 16) |
                       ((x - origin.x) & 0xFFFF);
  constexpr WPARAM kCaption = 2;
  win::InjectMessageForTesting(hwnd, WM_NCRBUTTONUP, kCaption, point);
  constexpr std::string_view kHandled = "HandleMouseEvent(";
  for (const std::string& call : tree_host->engine_calls()) {
    if (call.starts_with(kHandled)) {
      return std::stoi(call.substr(kHandled.size()));
    }
  }
  return -1;
}

void FillWindowTestExports(v8::Isolate* isolate,
                           v8::Local<v8::Context> /*context*/,
                           v8::Local<v8::Object> exports) {
  SetExportMethod(isolate, exports, "injectMessage", &InjectMessage);
  SetExportMethod(isolate, exports, "injectSizing", &InjectSizing);
  SetExportMethod(isolate, exports, "moveWindow", &MoveWindow);
  SetExportMethod(isolate, exports, "deliverMouseMove", &DeliverMouseMove);
  SetExportMethod(isolate, exports, "setWindowsVersion", &SetWindowsVersion);
  SetExportMethod(isolate, exports, "setDisplays", &SetDisplays);
  SetExportMethod(isolate, exports, "record", &ReadRecord);
  SetExportMethod(isolate, exports, "journal", &Journal);
  SetExportMethod(isolate, exports, "mouseHookCount", &MouseHookCount);
  SetExportMethod(isolate, exports, "clipRadii", &ClipRadii);
  SetExportMethod(isolate, exports, "preferredSize", &PreferredSize);
  SetExportMethod(isolate, exports, "setDragRegions", &SetDragRegions);
  SetExportMethod(isolate, exports, "hitTest", &HitTest);
  SetExportMethod(isolate, exports, "pressCloseButton", &PressCloseButton);
  SetExportMethod(isolate, exports, "frameRightClick", &FrameRightClick);
  SetExportMethod(isolate, exports, "hasPage", &HasPage);
  SetExportMethod(isolate, exports, "setBeforeUnload", &SetBeforeUnload);
  SetExportMethod(isolate, exports, "closeCancelledCount",
                  &CloseCancelledCount);
  SetExportMethod(isolate, exports, "pageBackgroundColor",
                  &PageBackgroundColor);
  SetExportMethod(isolate, exports, "endRenderer", &EndRenderer);
  SetExportMethod(isolate, exports, "rendererPid", &RendererPid);
  SetExportMethod(isolate, exports, "windowThrottles", &WindowThrottles);
  SetExportMethod(isolate, exports, "rendererPrefsSyncCount",
                  &RendererPrefsSyncCount);
  SetExportMethod(isolate, exports, "frameHosts", &FrameHosts);
  SetExportMethod(isolate, exports, "setDocumentTitle", &SetDocumentTitle);
  FillTaskbarTestExports(isolate, exports);
  SetExportMethod(isolate, exports, "requestPageBounds", &RequestPageBounds);
  SetExportMethod(isolate, exports, "setPageFullScreen", &SetPageFullScreen);
  SetExportMethod(isolate, exports, "pageState", &PageState);
  SetExportMethod(isolate, exports, "pageViewState", &PageViewState);
  SetExportMethod(isolate, exports, "pageMouseDown", &PageMouseDown);
  SetExportMethod(isolate, exports, "pageResponsive", &PageResponsive);
}

node::node_module g_window_test_module = VIREO_MODULE_BINDING_RECORD(
    "window_test",
    InitializeModuleBinding<&FillWindowTestExports>);

}  // namespace

void RegisterWindowTestControls() {
  RegisterModuleBinding(&g_window_test_module);
}

}  // namespace vireo
