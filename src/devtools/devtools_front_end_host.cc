/*
 * Runs the developer tools of one inspected page: it has a delegate make the front end's contents,
 * loads the built-in page there, and carries messages between that page, the page's agent and the
 * application. ShowDevTools starts the load; the front end's load-completed message then attaches
 * the agent, settles the dock state and places the view, beside the page or in a window of its
 * own. Messages from the front end pass through HandleEmbedderMessage to Dispatch, and answers and
 * protocol messages go back as method calls on the front end's client object. Closing from either
 * side ends in WebContentsDestroyed, which resets the shared state (front_end_, loaded_, shown_,
 * window_) and tells the delegate once. Window bounds are stored with the inspected page's browser
 * context, zoom and front-end settings with the front end's.
 */
#include "src/devtools/devtools_front_end_host.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <utility>

#include "platform/base/base64.h"
#include "platform/base/functional/bind.h"
#include "platform/base/functional/callback_helpers.h"
#include "platform/base/json/json_reader.h"
#include "platform/base/json/json_writer.h"
#include "platform/base/logging.h"
#include "platform/base/prefs/pref_service.h"
#include "platform/base/strings/string_number_conversions.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/blink/public/common/page/page_zoom.h"
#include "platform/content/public/browser/devtools_agent_host.h"
#include "platform/content/public/browser/host_zoom_map.h"
#include "platform/content/public/browser/navigation_controller.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/ui/display/screen.h"
#include "platform/ui/views/controls/label.h"
#include "platform/ui/views/view.h"
#include "src/browser/app_browser_context.h"
#include "src/browser/browser_context_names.h"
#include "src/browser/scheme_handler_registry.h"
#include "src/browser/user_agent.h"
#include "src/devtools/devtools_front_end_page.h"
#include "src/devtools/devtools_names.h"
#include "src/net/protocol_loader_factories.h"

namespace vireo {

namespace names = devtools_names;

VIEWS_DEFINE_METADATA(DevToolsFrontEndView, views::View);

// Keeps the rectangle as the front end sent it, not clamped, so that a later resize of the view
// clamps again from the original values.
void DevToolsFrontEndView::SetContentsResizingStrategy(
    const gfx::Rect& page_bounds) {
  strategy_ = page_bounds;
  Layout();
}

// Gives all children the whole view, the front end included; the room left for the inspected page
// is only computed here, into inspected_page_bounds_. An empty strategy (zero width or height)
// gives the page the full area.
void DevToolsFrontEndView::Layout() {
  const gfx::Rect area = GetLocalBounds();
  for (views::View* child : children()) {
    child->SetBoundsRect(area);
  }
  if (strategy_.IsEmpty()) {
    inspected_page_bounds_ = area;
  } else {
    // Clamped into the view, each edge on its own.
    const int left = std::clamp(strategy_.x(), area.x(), area.right());
    const int top = std::clamp(strategy_.y(), area.y(), area.bottom());
    // The right edge is clamped no lower than the left one, so the width cannot turn negative. In
    // an 800x600 view at 0,0 a strategy of 100,50 sized 900x400 gives left 100, top 50, right 800
    // (from 1000) and bottom 450, which makes a page of 700x400.
    const int right = std::clamp(strategy_.right(), left, area.right());
    const int bottom = std::clamp(strategy_.bottom(), top, area.bottom());
    inspected_page_bounds_ = gfx::Rect(left, top, right - left, bottom - top);
  }
  // Comes last so that the children lay out their own content with the bounds set above.
  views::View::Layout();
}

namespace {

// A stored window smaller than this either way opens at the default size.
constexpr int kMinimumWindowSide = 100;

// Adds in 64 bits and clamps to the int range, because overflow of a signed int is undefined and
// stored bounds can hold any int.
int SaturatedSum(int a, int b) {
  const int64_t sum = int64_t{a} + b;
  return static_cast<int>(std::clamp<int64_t>(
      sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

bool IsDockSide(std::string_view state) {
  return state == names::kDockRight || state == names::kDockBottom ||
         state == names::kDockLeft;
}

// A hook for the whole process, null until SetItemInFolderShower is called; until then a request
// to show an item is acknowledged and does nothing.
DevToolsFrontEndHost::ItemInFolderShower g_item_in_folder_shower = nullptr;

// On a front end's contents: the host it speaks to.
const int kFrontEndHostKey = 0;
// Ties a front end's contents to its host weakly: the contents belongs to the delegate's side and
// may outlive the host, in which case FromFrontEndContents gives null.
struct FrontEndHostData : public base::SupportsUserData::Data {
  explicit FrontEndHostData(base::WeakPtr<DevToolsFrontEndHost> host)
      : host(std::move(host)) {}
  base::WeakPtr<DevToolsFrontEndHost> host;
};
DevToolsFrontEndHost::ExtensionLister g_extension_lister = nullptr;

}  // namespace

DevToolsFrontEndHost::DevToolsFrontEndHost(
    std::unique_ptr<content::WebContents> inspected,
    bool is_guest)
    : inspected_(std::move(inspected)),
      view_(std::make_unique<DevToolsFrontEndView>()),
      is_guest_(is_guest) {
  // Shown inside a page view, which never deletes it.
  view_->set_owned_by_client();
  // A guest's page, or one with no frame to show, shows elsewhere.
  const bool shows_elsewhere =
      is_guest_ || !inspected_ || !inspected_->GetPrimaryMainFrame();
  if (shows_elsewhere) {
    // view_ owns the label and placeholder_ merely points at it, so placeholder_ has to be cleared
    // before view_ is destroyed.
    placeholder_ = view_->AddChildView(
        std::make_unique<views::Label>(names::kPlaceholderText));
  }
}

gfx::Rect DevToolsFrontEndHost::window_bounds() const {
  // Bounds set in this run win over the stored ones and are returned without another look at the
  // displays.
  if (window_bounds_) {
    return *window_bounds_;
  }
  // A guest's page, or one showing elsewhere or in no window yet, has no
  // window of its own here: the primary display stands in.
  const display::Screen* screen = display::Screen::GetScreen();
  const views::Widget* page_window =
      view_ && !placeholder_ && !is_guest_ ? view_->GetWidget() : nullptr;
  const display::Display centre_on =
      page_window && page_window->GetHWND()
          ? screen->GetDisplayNearestWindow(page_window->GetHWND())
          : screen->GetPrimaryDisplay();
  if (PrefService* prefs = InspectedPrefs()) {
    return WindowBoundsFromPrefs(
        &prefs->GetValue(browser_context_names::kDevToolsBounds), centre_on);
  }
  // An empty dictionary, not null: null would give an empty rectangle, while this one yields
  // position 0,0 with the default size.
  const base::Value defaults{base::Value::Dict()};
  return WindowBoundsFromPrefs(&defaults, centre_on);
}

// static
gfx::Rect DevToolsFrontEndHost::WindowBoundsFromPrefs(
    const base::Value* stored,
    const display::Display& centre_on) {
  const base::Value::Dict* dict = stored ? stored->GetIfDict() : nullptr;
  // A missing value or one that is no dictionary gives an empty rectangle; missing members of a
  // dictionary get their defaults one by one.
  if (!dict) {
    return gfx::Rect();
  }
  int x = dict->FindInt(names::kBoundsXKey).value_or(0);
  int y = dict->FindInt(names::kBoundsYKey).value_or(0);
  int width = dict->FindInt(names::kBoundsWidthKey)
                  .value_or(names::kDefaultWindowWidth);
  int height = dict->FindInt(names::kBoundsHeightKey)
                   .value_or(names::kDefaultWindowHeight);
  // The edges saturate, so the size never wraps.
  width = static_cast<int>(std::min<int64_t>(
      int64_t{SaturatedSum(x, width)} - x, std::numeric_limits<int>::max()));
  // Worked through for one axis: a position of 2147483600 with a size of 100 saturates at
  // 2147483647, which leaves a size of 47. That is under the minimum, so the window falls back to
  // the default size.
  height = static_cast<int>(std::min<int64_t>(
      int64_t{SaturatedSum(y, height)} - y, std::numeric_limits<int>::max()));
  // One side that is too small resets both, so a stored size is used whole or not at all. Negative
  // sizes end here too.
  if (width < kMinimumWindowSide || height < kMinimumWindowSide) {
    width = names::kDefaultWindowWidth;
    height = names::kDefaultWindowHeight;
  }
  const display::Screen* screen = display::Screen::GetScreen();
  const gfx::Point corner(x, y);
  const std::vector<display::Display> displays = screen->GetAllDisplays();
  const bool on_a_display =
      std::any_of(displays.begin(), displays.end(),
                  [&corner](const display::Display& display) {
                    return display.bounds().Contains(corner);
                  });
  // The top left corner alone decides. A window whose corner lies on a display keeps its place
  // even if the rest hangs over the edge; otherwise, for example after a monitor was unplugged, it
  // is centred on centre_on. For a 1920x1080 display at 0,0 and an 800x600 window that gives
  // 560,240.
  if (!on_a_display) {
    const gfx::Rect& area = centre_on.bounds();
    x = area.x() + (area.width() - width) / 2;
    y = area.y() + (area.height() - height) / 2;
  }
  return gfx::Rect(x, y, width, height);
}

// The copy in memory is set first and holds even when the inspected page, and with it the
// preferences, is gone.
void DevToolsFrontEndHost::SaveDevToolsBounds(const gfx::Rect& bounds) {
  window_bounds_ = bounds;
  if (PrefService* prefs = InspectedPrefs()) {
    prefs->SetDict(browser_context_names::kDevToolsBounds,
                   base::Value::Dict()
                       .Set(names::kBoundsXKey, bounds.x())
                       .Set(names::kBoundsYKey, bounds.y())
                       .Set(names::kBoundsWidthKey, bounds.width())
                       .Set(names::kBoundsHeightKey, bounds.height()));
  }
}

void DevToolsFrontEndHost::SaveWindowBounds(const views::Widget& window) {
  // A maximized window stores the bounds it would return to; storing the maximized ones would make
  // the next window open at full size without being maximized.
  SaveDevToolsBounds(window.IsMaximized() ? window.GetRestoredBounds()
                                          : window.GetWindowBoundsInScreen());
}

DevToolsFrontEndHost::~DevToolsFrontEndHost() {
  // Closing the tools can call into the delegate and save the window's bounds through the
  // inspected page's preferences, so it comes while inspected_ is still there.
  CloseDevTools();
  CloseWindow();
  // The view first: it shows the page.
  placeholder_ = nullptr;
  view_.reset();
  // Moved into a local so that inspected_ is already null while the contents is being destroyed,
  // should anything call back into the host.
  std::unique_ptr<content::WebContents> inspected = std::move(inspected_);
  inspected.reset();
}

// static
std::string DevToolsFrontEndHost::FrontEndUrl() {
  return std::string(names::kFrontEndOrigin) + "/" + names::kFrontEndHtmlFile;
}

// static
void DevToolsFrontEndHost::SetItemInFolderShower(ItemInFolderShower shower) {
  g_item_in_folder_shower = shower;
}

// static
void DevToolsFrontEndHost::SetExtensionLister(ExtensionLister lister) {
  g_extension_lister = lister;
}

// Runs once the front end has loaded; an earlier call has no effect, since CallClientFunction
// drops calls until then. Without a lister or an inspected page nothing is sent.
void DevToolsFrontEndHost::PushExtensionsToFrontEnd() {
  content::WebContents* inspected = GetWebContents();
  if (!g_extension_lister || !inspected) {
    return;
  }
  // The extension scheme is web-safe: the front end's process may already
  // request every extension's pages, and the inspected page gets no grant.
  base::Value::List arguments;
  arguments.Append(
      base::Value(g_extension_lister(inspected->GetBrowserContext())));
  CallClientFunction(names::kAddExtensions, std::move(arguments));
}

std::unique_ptr<content::WebContents>
DevToolsFrontEndHost::ReleaseWebContents() {
  // Tools and window go first, while the inspected page is still held, because saving the window's
  // bounds needs its browser context. Compare HandOverWebContents, which leaves the tools open.
  CloseDevTools();
  CloseWindow();
  front_end_view_.reset();
  placeholder_ = nullptr;
  view_.reset();
  handed_over_.reset();
  return std::move(inspected_);
}

// Gives up ownership of the page while the tools stay open; the host keeps a weak pointer in
// handed_over_. Null when the page was already given away.
std::unique_ptr<content::WebContents>
DevToolsFrontEndHost::HandOverWebContents() {
  if (!inspected_) {
    return nullptr;
  }
  // A docked front end has no page beside it any more.
  if (front_end_view_ && front_end_view_->parent() == view_.get()) {
    // front_end_view_ is owned by the host and lives on, so it leaves view_ before view_ is
    // destroyed.
    view_->RemoveChildView(front_end_view_.get());
  }
  placeholder_ = nullptr;
  view_.reset();
  handed_over_ = inspected_->GetWeakPtr();
  return std::move(inspected_);
}

// Keeps three things apart: the text as asked for, the last real side, and the state in force. An
// unknown text clears the state in force, which IsDocked counts as docked.
void DevToolsFrontEndHost::SetDockState(const std::string& state) {
  requested_dock_state_ = state;
  if (IsDockSide(state)) {
    // Undocking leaves this untouched, so docking again returns to the same side: after right and
    // then undocked, a message that asks to dock goes back to right.
    dock_side_ = state;
    dock_state_ = state;
  } else if (state == names::kUndocked || state == names::kDetachEvent) {
    dock_state_ = state;
  } else {
    dock_state_.clear();
  }
}

bool DevToolsFrontEndHost::IsDocked() const {
  return dock_state_.empty() || IsDockSide(dock_state_);
}

void DevToolsFrontEndHost::SetDevToolsTitle(const std::u16string& title) {
  // Also kept for a window made later by PlaceFrontEnd. While it is not empty, changes of the
  // inspected URL no longer alter the title.
  title_ = title;
  if (window_) {
    SetTitle(title);
    window_->UpdateWindowTitle();
  }
}

// Starts the tools but does not place them: the view gets its place when the front end reports its
// load as completed. Without an inspected page or a delegate nothing happens, and when the
// delegate makes no contents the host stays closed.
void DevToolsFrontEndHost::ShowDevTools(bool activate) {
  if (!GetWebContents() || !delegate_) {
    return;
  }
  if (front_end_) {
    // A second show before the front end loaded waits for the same load.
    activate_on_load_ = activate;
    if (loaded_) {
      PlaceFrontEnd(activate);
      delegate_->HandleFrontEndOpened();
    }
    return;
  }
  content::WebContents* front_end = delegate_->MakeFrontEndContents();
  if (!front_end) {
    return;
  }
  front_end_ = front_end;
  // Set before the load starts, so the host can be found from the contents as soon as its page
  // speaks.
  front_end_->SetUserData(&kFrontEndHostKey, std::make_unique<FrontEndHostData>(
                                                 weak_factory_.GetWeakPtr()));
  loaded_ = false;
  shown_ = false;
  activate_on_load_ = activate;
  // Focus and destruction of the front end reach this host through the observation;
  // WebContentsDestroyed ends it.
  Observe(front_end_);
  front_end_view_ = std::make_unique<views::View>();
  front_end_view_->set_owned_by_client();
  if (content::NavigationController* controller = front_end_->GetController()) {
    controller->LoadURLWithParams(
        content::NavigationController::LoadURLParams(GURL(FrontEndUrl())));
  }
}

void DevToolsFrontEndHost::CloseDevTools() {
  if (!front_end_) {
    return;
  }
  // A copy, because front_end_ becomes null while the delegate destroys the contents. The pointer
  // is used afterwards for the comparison alone.
  content::WebContents* front_end = front_end_;
  Detach();
  // Heard as the contents goes (`WebContentsDestroyed`).
  if (delegate_) {
    delegate_->DestroyFrontEndContents(front_end);
  }
  // A delegate that kept it: let it go here all the same.
  if (front_end_ == front_end) {
    WebContentsDestroyed();
  }
}

bool DevToolsFrontEndHost::IsDevToolsViewShowing() const {
  return front_end_ && shown_;
}

// In a window of its own the tools count as focused while that window is active; docked, the view
// itself must hold the focus.
bool DevToolsFrontEndHost::IsDevToolsFocused() const {
  if (!IsDevToolsViewShowing() || !front_end_view_) {
    return false;
  }
  if (window_) {
    return window_->IsActive();
  }
  return front_end_view_->HasFocus();
}

void DevToolsFrontEndHost::CallClientFunction(std::string_view method,
                                              const base::Value::List& values) {
  // The other overload consumes its list, so the caller's values are copied here.
  CallClientFunction(method, values.Clone());
}

void DevToolsFrontEndHost::CallClientFunction(std::string_view method,
                                              base::Value::List&& values) {
  // Calls made before the load completed, or after the tools closed, are dropped and not queued.
  // Code that needs the front end to hear something has to run after loaded_ is set.
  if (!loaded_ || !FrontEndIsOurs()) {
    return;
  }
  // A method call, not a script: the values are never re-encoded as
  // script text for the front end to parse.
  front_end_->GetPrimaryMainFrame()->ExecuteJavaScriptMethod(
      base::UTF8ToUTF16(names::kClientObject), base::UTF8ToUTF16(method),
      std::move(values), base::DoNothing());
}

// Unlike CallClientFunction this does not wait for loaded_: a script can run as soon as the
// built-in page has committed.
void DevToolsFrontEndHost::RunInFrontEnd(const std::string& script) {
  if (!FrontEndIsOurs()) {
    return;
  }
  front_end_->GetPrimaryMainFrame()->ExecuteJavaScriptInWorld(
      base::UTF8ToUTF16(script), /*world_id=*/0, /*has_user_gesture=*/false,
      /*wait_for_promise=*/false, /*honor_js_content_settings=*/false,
      base::DoNothing());
}

bool DevToolsFrontEndHost::FrontEndIsOurs() const {
  content::RenderFrameHost* frame =
      front_end_ ? front_end_->GetPrimaryMainFrame() : nullptr;
  // Our built-in page's origin: no page of another origin speaks for it.
  return frame &&
         frame->GetLastCommittedOrigin().Serialize() == names::kFrontEndOrigin;
}

// Passes an agent's message to the front end, whole when it is shorter than the chunk size and in
// pieces otherwise. A message of exactly the chunk size takes the second way, as one piece with
// its total.
void DevToolsFrontEndHost::HandleProtocolMessage(
    content::DevToolsAgentHost* /*host*/,
    std::string_view message) {
  if (!loaded_) {
    return;
  }
  if (!FrontEndIsOurs()) {
    return;
  }
  // Written from the agent's own buffer into the frame's message: the
  // text is UTF-8 already and is copied once on the way.
  content::RenderFrameHost* frame = front_end_->GetPrimaryMainFrame();
  // Converted once and kept, since this path runs for each protocol message.
  static const std::u16string object = base::UTF8ToUTF16(names::kClientObject);
  if (message.size() < names::kMessageChunkBytes) {
    static const std::u16string method =
        base::UTF8ToUTF16(names::kDispatchMessage);
    frame->CallJavaScriptMethodWithTexts(object, method, {message});
    return;
  }
  static const std::u16string chunk_method =
      base::UTF8ToUTF16(names::kDispatchMessageChunk);
  // Must outlive the loop, because the first piece refers to it through a string view.
  const std::string total = base::NumberToString(message.size());
  // In order, each piece ending on a character boundary so the front end
  // never sees half a character; the first carries the total byte count.
  size_t start = 0;
  while (start < message.size()) {
    size_t end = std::min(message.size(), start + names::kMessageChunkBytes);
    // Steps back while the byte at the cut continues a UTF-8 character. With a chunk size of 4,
    // "abcéz" (6 bytes, é taking bytes 3 and 4) would be cut at 4; the cut moves to 3, giving
    // "abc" with total "6" and then "éz" with "0". Stopping at start + 1 keeps the piece from
    // becoming empty, so the loop moves on even for malformed text.
    while (end < message.size() && end > start + 1 &&
           (static_cast<unsigned char>(message[end]) & 0xC0) == 0x80) {
      --end;
    }
    frame->CallJavaScriptMethodWithTexts(
        object, chunk_method,
        {message.substr(start, end - start),
         start == 0 ? std::string_view(total) : std::string_view("0")});
    start = end;
  }
}

void DevToolsFrontEndHost::HandleHostClosed(
    content::DevToolsAgentHost* /*host*/) {
  // The agent ended the session itself, so no DetachClient is needed. The tools stay open, and the
  // next protocol message attaches anew.
  agent_host_ = nullptr;
}

// static
DevToolsFrontEndHost* DevToolsFrontEndHost::FromFrontEndContents(
    content::WebContents* contents) {
  // The data is stored under the key's address, and ShowDevTools is where it is set; contents
  // without it, or null contents, give null.
  auto* data = contents ? static_cast<FrontEndHostData*>(
                              contents->GetUserData(&kFrontEndHostKey))
                        : nullptr;
  return data ? data->host.get() : nullptr;
}

void DevToolsFrontEndHost::HandleEmbedderMessage(const base::Value& message) {
  // With the tools closed there is nobody to answer; only our page speaks
  // for the front end.
  if (!front_end_ || !FrontEndIsOurs()) {
    return;
  }
  const base::Value::Dict* dict = message.GetIfDict();
  const std::string* method =
      dict ? dict->FindString(names::kMethodMember) : nullptr;
  const base::Value* params = dict ? dict->Find(names::kParamsMember) : nullptr;
  // The method is required and params may be left out, but params of another type than a list are
  // refused. Such a message is logged and gets no acknowledgement. Past this check dict is not
  // null, as method was found in it.
  if (!method || (params && !params->is_list())) {
    std::string json;
    base::JSONWriter::Write(message, &json);
    LOG(ERROR) << names::kInvalidEmbedderMessage << json;
    return;
  }
  const int id = dict->FindInt(names::kIdMember).value_or(0);
  const base::Value::List empty;
  // The params refer into the message, so Dispatch has to copy whatever outlives this call. The
  // reply holds the host weakly: an answer that comes after the host is gone does nothing.
  Dispatch(*method, params ? params->GetList() : empty,
           base::BindOnce(&DevToolsFrontEndHost::AcknowledgeFrontEndMessage,
                          weak_factory_.GetWeakPtr(), id));
}

// Sends the id alone when there is no result and the id followed by the result otherwise: [7] or,
// with a result of true, [7, true].
void DevToolsFrontEndHost::AcknowledgeFrontEndMessage(int id,
                                                      base::Value result) {
  base::Value::List values;
  values.Append(id);
  if (!result.is_none()) {
    values.Append(std::move(result));
  }
  CallClientFunction(names::kEmbedderMessageAck, values);
}

// Handles one message by name. Branches with a result, or with an answer that comes later, use up
// the reply and return; the others fall through to the common acknowledgement at the end, also
// when their arguments were refused.
void DevToolsFrontEndHost::Dispatch(const std::string& method,
                                    const base::Value::List& params,
                                    Reply reply) {
  // Null for an argument that is missing or is not a string, so one check covers both.
  auto text = [&params](size_t i) -> const std::string* {
    return i < params.size() ? params[i].GetIfString() : nullptr;
  };
  // Replies to a message that answers nothing.
  auto done = [&reply]() {
    if (reply) {
      std::move(reply).Run(base::Value());
    }
  };
  if (method == names::kLoadCompletedMessage) {
    // Later reports, for instance after the front end reloads, are acknowledged without placing or
    // attaching again.
    if (!loaded_) {
      // Set before the steps below, as restoring the dock side and listing the extensions both
      // call the front end, and such calls are dropped while this is false.
      loaded_ = true;
      Attach();
      // Comes before the placing, which reads the dock state to choose between the page's view and
      // a window.
      RestoreDockState();
      PlaceFrontEnd(activate_on_load_);
      PushExtensionsToFrontEnd();
      if (delegate_) {
        delegate_->HandleFrontEndOpened();
      }
    }
  } else if (method == names::kDispatchProtocolMessage) {
    const std::string* message = text(0);
    if (!message) {
      LOG(ERROR) << names::kInvalidEmbedderMessage << method;
    } else {
      // Messages sent while loading attach first.
      Attach();
      // The test is on the start of the raw text, not on parsed JSON. A match goes to the delegate
      // and is not passed on to the agent.
      if (message->starts_with(names::kReloadPagePrefix)) {
        // The application decides whether its page reloads.
        if (delegate_) {
          delegate_->HandleFrontEndReloadRequested();
        }
      } else if (agent_host_) {
        agent_host_->DispatchProtocolMessage(this, *message);
      }
    }
  } else if (method == names::kCloseWindowMessage) {
    // Acknowledged before closing, because closing clears loaded_ and the answer would then be
    // dropped.
    done();
    // A front end of our making asks its page first: its contents asks to
    // be closed once the page lets it go, which closes the tools, and
    // stays when the page holds on.
    if (front_end_ && delegate_ && delegate_->MadeFrontEndContents() &&
        front_end_->NeedToFireBeforeUnloadOrUnloadEvents()) {
      // The close comes from the front end's user: its page may then hold
      // itself open.
      if (content::RenderFrameHost* frame = front_end_->GetPrimaryMainFrame()) {
        frame->NotifyUserActivation();
      }
      front_end_->DispatchBeforeUnload();
    } else {
      CloseDevTools();
    }
    // The reply is already used, and the tools may be gone by now, so nothing further is done
    // here.
    return;
  } else if (method == names::kBringToFrontMessage ||
             method == names::kActivateWindowMessage) {
    // Docked tools have no window to raise; the zoom below is applied either way.
    if (window_) {
      window_->Activate();
    }
    if (PrefService* prefs = FrontEndPrefs()) {
      // ApplyZoom sets a temporary level that is not stored, so the stored level is put in force
      // again here.
      ApplyZoom(prefs->GetDouble(browser_context_names::kDevToolsZoomLevel));
    }
  } else if (method == names::kSetIsDockedMessage) {
    if (params.empty() || !params[0].is_bool()) {
      LOG(ERROR) << names::kInvalidEmbedderMessage << method;
    } else {
      const bool docked = params[0].GetBool();
      // A message that repeats the present state must not place the front end again.
      if (docked != IsDocked()) {
        SetDockState(docked ? dock_side_ : names::kUndocked);
        // Before the load completes the state is just recorded; RestoreDockState picks it up and
        // the placing follows then.
        if (loaded_) {
          PlaceFrontEnd(activate_on_load_);
        }
      }
    }
  } else if (method == names::kLoadNetworkResourceMessage) {
    const std::string* url = text(0);
    const std::string* headers = text(1);
    const std::optional<int> stream_id =
        params.size() > 2 ? params[2].GetIfInt() : std::nullopt;
    if (!url || !headers || !stream_id) {
      LOG(ERROR) << names::kInvalidEmbedderMessage << method;
    } else {
      // The loader answers when it finishes, so the reply moves on and the common acknowledgement
      // must be skipped.
      FetchNetworkResource(std::move(reply), *url, *headers, *stream_id);
      return;
    }
  } else if (method == names::kShowItemInFolderMessage) {
    const std::string* path = text(0);
    if (!path) {
      LOG(ERROR) << names::kInvalidEmbedderMessage << method;
    } else if (!path->empty() && g_item_in_folder_shower) {
      g_item_in_folder_shower(base::FilePath::FromUTF8Unsafe(*path));
    }
  } else if (method == names::kZoomInMessage) {
    StepZoom(1);
  } else if (method == names::kZoomOutMessage) {
    StepZoom(-1);
  } else if (method == names::kResetZoomMessage) {
    // Zoom level 0 is a factor of 1.0, the normal size.
    ApplyZoom(0.0);
    if (PrefService* prefs = FrontEndPrefs()) {
      prefs->Set(browser_context_names::kDevToolsZoomLevel, base::Value(0.0));
    }
  } else if (method == names::kGetPreferencesMessage) {
    PrefService* prefs = FrontEndPrefs();
    // With no preferences at hand the front end still gets a dictionary, an empty one, not a
    // missing result.
    std::move(reply).Run(base::Value(
        prefs ? prefs->GetDict(browser_context_names::kDevToolsFrontendSettings)
                    .Clone()
              : base::Value::Dict()));
    return;
  } else if (method == names::kGetPreferenceMessage) {
    PrefService* prefs = FrontEndPrefs();
    const std::string* name = text(0);
    const base::Value* value =
        prefs && name
            ? prefs->GetDict(browser_context_names::kDevToolsFrontendSettings)
                  .Find(*name)
            : nullptr;
    // An unknown name gives an empty value, which the acknowledgement leaves out: the front end
    // then receives the id alone.
    std::move(reply).Run(value ? value->Clone() : base::Value());
    return;
  } else if (method == names::kSetPreferenceMessage ||
             method == names::kRemovePreferenceMessage ||
             method == names::kClearPreferencesMessage) {
    PrefService* prefs = FrontEndPrefs();
    const std::string* name = text(0);
    const std::string* value = text(1);
    const bool set = method == names::kSetPreferenceMessage;
    const bool clear = method == names::kClearPreferencesMessage;
    // Clearing needs no argument, removing needs a name, and setting needs a name and a text
    // value.
    if ((!clear && !name) || (set && !value)) {
      LOG(ERROR) << names::kInvalidEmbedderMessage << method;
    } else if (prefs) {
      // One change of the preference per message.
      base::Value::Dict settings =
          clear
              ? base::Value::Dict()
              : prefs->GetDict(browser_context_names::kDevToolsFrontendSettings)
                    .Clone();
      if (set) {
        settings.Set(*name, *value);
      } else if (!clear) {
        settings.Remove(*name);
      }
      // The edited copy is written back whole, so settings the message did not name are kept
      // unless it was a clear.
      prefs->SetDict(browser_context_names::kDevToolsFrontendSettings,
                     std::move(settings));
    }
  } else if (method == names::kGetSyncInformationMessage) {
    base::Value::Dict info;
    info.Set(names::kSyncEnabledKey, false);
    std::move(reply).Run(base::Value(std::move(info)));
    return;
  } else if (method == names::kGetHostConfigMessage) {
    std::move(reply).Run(base::Value(base::Value::Dict()));
    return;
  } else if (method == names::kRegisterExtensionApiMessage) {
    const std::string* origin = text(0);
    const std::string* script = text(1);
    if (!origin || !script) {
      LOG(ERROR) << names::kInvalidEmbedderMessage << method;
    } else {
      // Stored under the origin with a slash added; registering the same origin again replaces its
      // script.
      extension_scripts_[*origin + "/"] = *script;
    }
  } else if (method == names::kAddFileSystemMessage ||
             method == names::kRemoveFileSystemMessage ||
             method == names::kOpenInNewTabMessage ||
             method == names::kSearchInNewTabMessage) {
    const std::string* value = text(0);
    if (!value) {
      LOG(ERROR) << names::kInvalidEmbedderMessage << method;
    } else if (delegate_) {
      if (method == names::kAddFileSystemMessage) {
        // The user picks the folder.
        delegate_->FrontEndAddFileSystem(*value, base::FilePath());
      } else if (method == names::kRemoveFileSystemMessage) {
        delegate_->FrontEndRemoveFileSystem(
            base::FilePath::FromUTF8Unsafe(*value));
      } else if (method == names::kOpenInNewTabMessage) {
        delegate_->FrontEndEmitOpenUrl(*value);
      } else {
        delegate_->FrontEndEmitSearch(*value);
      }
    }
  } else if (method == names::kRequestFileSystemsMessage) {
    if (delegate_) {
      delegate_->FrontEndListFileSystems();
    }
  } else if (method == names::kSaveMessage) {
    const std::string* url = text(0);
    const std::string* content = text(1);
    const std::optional<bool> save_as =
        params.size() > 2 ? params[2].GetIfBool() : std::nullopt;
    // Left out, the flag means plain text; present but not a boolean it is empty, and the message
    // is refused. The save-as flag before it has no such default.
    const std::optional<bool> base64 =
        params.size() > 3 ? params[3].GetIfBool() : std::optional<bool>(false);
    if (!url || !content || !save_as || !base64) {
      LOG(ERROR) << names::kInvalidEmbedderMessage << method;
    } else if (delegate_) {
      delegate_->FrontEndSaveFile(*url, *content, *save_as, *base64);
    }
  } else if (method == names::kAppendMessage) {
    const std::string* url = text(0);
    const std::string* content = text(1);
    if (!url || !content) {
      LOG(ERROR) << names::kInvalidEmbedderMessage << method;
    } else if (delegate_) {
      delegate_->FrontEndAppendFile(*url, *content);
    }
  } else if (method == names::kIndexPathMessage ||
             method == names::kSearchInPathMessage) {
    // Both messages carry a number, a path and one further text; the number is handed on with the
    // request so that results can be matched to it.
    const std::optional<int> request_id =
        !params.empty() ? params[0].GetIfInt() : std::nullopt;
    const std::string* path = text(1);
    const std::string* extra = text(2);
    if (!request_id || !path || !extra) {
      LOG(ERROR) << names::kInvalidEmbedderMessage << method;
    } else if (delegate_ && method == names::kIndexPathMessage) {
      delegate_->FrontEndIndexPath(*request_id, *path, *extra);
    } else if (delegate_) {
      delegate_->FrontEndSearchPath(*request_id, *path, *extra);
    }
  } else if (method == names::kStopIndexingMessage) {
    const std::optional<int> request_id =
        !params.empty() ? params[0].GetIfInt() : std::nullopt;
    if (!request_id) {
      LOG(ERROR) << names::kInvalidEmbedderMessage << method;
    } else if (delegate_) {
      delegate_->FrontEndStopIndexing(*request_id);
    }
  } else if (method == names::kSetInspectedPageBoundsMessage) {
    const base::Value::Dict* rect =
        params.empty() ? nullptr : params[0].GetIfDict();
    const std::optional<int> x = rect ? rect->FindInt("x") : std::nullopt;
    const std::optional<int> y = rect ? rect->FindInt("y") : std::nullopt;
    const std::optional<int> width =
        rect ? rect->FindInt("width") : std::nullopt;
    const std::optional<int> height =
        rect ? rect->FindInt("height") : std::nullopt;
    // Negative sizes are refused, but zero passes: it makes an empty strategy, and the page then
    // fills the whole view.
    if (!x || !y || !width || !height || *width < 0 || *height < 0) {
      LOG(ERROR) << names::kInvalidEmbedderMessage << method;
    } else if (front_end_ && view_) {
      view_->SetContentsResizingStrategy(gfx::Rect(*x, *y, *width, *height));
    }
  } else if (method == names::kInspectedUrlChangedMessage) {
    const std::string* url = text(0);
    if (!url) {
      LOG(ERROR) << names::kInvalidEmbedderMessage << method;
    } else if (front_end_ && title_.empty()) {
      // The window shows the URL until the application names it.
      std::u16string title = names::kUrlTitleFormat;
      // The format has to contain %s: otherwise find returns npos, and a replace at that position
      // fails. title_ itself stays empty, so the next URL change updates the title again.
      title.replace(title.find(u"%s"), 2, base::UTF8ToUTF16(*url));
      SetTitle(title);
      if (window_) {
        window_->UpdateWindowTitle();
      }
    }
  } else if (method == names::kSetEyeDropperActiveMessage) {
    if (params.empty() || !params[0].is_bool()) {
      LOG(ERROR) << names::kInvalidEmbedderMessage << method;
    } else if (delegate_) {
      delegate_->FrontEndSetColorPicker(params[0].GetBool());
    }
  } else if (method == names::kReattachMessage) {
    // Ends the session and opens a fresh one with the inspected page. When nothing is attached the
    // message has no effect beyond its acknowledgement.
    if (agent_host_) {
      Detach();
      Attach();
    }
  } else {
    // Logged and still acknowledged below, so a front end with messages this host does not know
    // keeps working.
    LOG(ERROR) << "Unknown embedder message: " << method;
  }
  // Every message is acknowledged once, so no front-end call waits forever.
  done();
}

// Settles the dock state after the load: a state asked for explicitly wins, and otherwise the side
// stored in the front end's settings is used. The front end is told the result, unless there is
// none, in which case it keeps its own.
void DevToolsFrontEndHost::RestoreDockState() {
  std::string state = requested_dock_state_;
  if (state.empty() && IsDocked()) {
    // The front end keeps its side as JSON text.
    PrefService* prefs = FrontEndPrefs();
    const std::string* stored =
        prefs ? prefs->GetDict(browser_context_names::kDevToolsFrontendSettings)
                    .FindString(names::kDockStateSettingKey)
              : nullptr;
    if (stored) {
      state = *stored;
      // The stored value includes its JSON quotes: "right" in quotes becomes the bare word right,
      // which is what SetDockState compares with.
      std::erase(state, '"');
      SetDockState(state);
    }
  }
  if (state.empty()) {
    return;
  }
  // The window's controls lie over its right edge (its left one in a
  // right-to-left locale): tools docked there would lie under them, so
  // they open in a window of their own, and the front end hears so.
  if (delegate_ && delegate_->InspectedWindowHasTitleBarOverlay() &&
      (state == names::kDockRight ||
       (state == names::kDockLeft && IsApplicationLocaleRightToLeft()))) {
    state = names::kUndocked;
    SetDockState(state);
  }
  // A call's argument, never script text: whatever the state holds
  // arrives as text.
  base::Value::List values;
  values.Append(std::move(state));
  CallClientFunction(names::kSetDockSide, std::move(values));
}

// The preferences of the inspected page's browser context, used for the window's bounds; null
// without a page. The cast relies on all browser contexts here being AppBrowserContext.
PrefService* DevToolsFrontEndHost::InspectedPrefs() const {
  content::WebContents* inspected = GetWebContents();
  content::BrowserContext* context =
      inspected ? inspected->GetBrowserContext() : nullptr;
  return context ? static_cast<AppBrowserContext*>(context)->prefs() : nullptr;
}

// The preferences of the front end's own browser context, which hold its settings and its zoom;
// null while the tools are closed.
PrefService* DevToolsFrontEndHost::FrontEndPrefs() const {
  content::BrowserContext* context =
      front_end_ ? front_end_->GetBrowserContext() : nullptr;
  return context ? static_cast<AppBrowserContext*>(context)->prefs() : nullptr;
}

// Moves the stored zoom one step up (1) or down (-1) the table, applies it and stores it. From
// level 0, factor 1.0 at index 7, a step up goes to 1.1, a level of about 0.52.
void DevToolsFrontEndHost::StepZoom(int direction) {
  // The steps the front end zooms through, as factors.
  static constexpr double kZoomFactors[] = {
      0.25, 1.0 / 3.0, 0.5, 2.0 / 3.0, 0.75, 0.8, 0.9, 1.0,
      1.1,  1.25,      1.5, 1.75,      2.0,  2.5, 3.0, 4.0};
  static_assert(std::size(kZoomFactors) == 16);
  PrefService* prefs = FrontEndPrefs();
  if (!prefs) {
    return;
  }
  double level = prefs->GetDouble(browser_context_names::kDevToolsZoomLevel);
  const double factor = blink::ZoomLevelToZoomFactor(level);
  const int count = static_cast<int>(std::size(kZoomFactors));
  for (int i = 0; i < count; ++i) {
    // Compared with a tolerance, as the factor is computed from a logarithmic level and rarely
    // comes back exact. A factor that is not in the table matches nothing, and the level stays as
    // it was.
    if (!blink::ZoomValuesEqual(kZoomFactors[i], factor)) {
      continue;
    }
    const int next = i + direction;
    // At either end the level is kept: from 4.0 at index 15, a step up would be index 16, outside
    // the table.
    if (next >= 0 && next < count) {
      level = blink::ZoomFactorToZoomLevel(kZoomFactors[next]);
    }
    break;
  }
  ApplyZoom(level);
  prefs->Set(browser_context_names::kDevToolsZoomLevel, base::Value(level));
}

// Changes the zoom of the front end's main frame without storing it; callers that want it kept
// write the preference themselves.
void DevToolsFrontEndHost::ApplyZoom(double level) {
  content::RenderFrameHost* frame =
      front_end_ ? front_end_->GetPrimaryMainFrame() : nullptr;
  content::HostZoomMap* map =
      front_end_ ? content::HostZoomMap::GetForWebContents(front_end_)
                 : nullptr;
  if (frame && map) {
    map->SetTemporaryZoomLevel(frame->GetGlobalId(), level);
  }
}

// Loads a resource on the front end's behalf. The content goes to the front end's stream of the
// given id, and the reply carries the outcome.
void DevToolsFrontEndHost::FetchNetworkResource(Reply reply,
                                                const std::string& url,
                                                const std::string& headers,
                                                int32_t stream_id) {
  const GURL gurl(url);
  if (!gurl.is_valid()) {
    base::Value::Dict answer;
    answer.Set(names::kStatusCodeKey, 404);
    // An unusable URL is answered at once as not found; no loader is made.
    std::move(reply).Run(base::Value(std::move(answer)));
    return;
  }
  network::ResourceRequest request;
  request.url = gurl;
  // The request counts as first party to its own URL when cookies are chosen.
  request.site_for_cookies = gurl;
  AddFrontEndRequestHeaders(headers, &request);

  FrontEndLoadFactory factory;
  content::BrowserContext* context =
      front_end_ ? front_end_->GetBrowserContext() : nullptr;
  auto* app_context = static_cast<AppBrowserContext*>(context);
  // The order decides: file URLs first, then schemes the application registered a handler for,
  // then the browser context's shared network factory.
  if (gurl.SchemeIs("file")) {
    factory.Own(CreateFileUrlLoaderFactory());
  } else if (const ProtocolHandlerEntry* entry =
                 app_context && app_context->scheme_handler_registry()
                     ? app_context->scheme_handler_registry()->FindHandler(
                           gurl.scheme())
                     : nullptr) {
    factory.Own(
        CreateProtocolHandlerLoaderFactory(entry->kind, entry->handler));
  } else if (app_context) {
    factory.shared = app_context->GetSharedLoaderFactory();
  }
  // The first attempt has no delay; later ones come through RetryFrontEndLoad with theirs.
  StartResourceLoader(stream_id, request, FrontEndLoadAnnotation(),
                      std::move(factory), std::move(reply), base::TimeDelta());
}

void DevToolsFrontEndHost::StartResourceLoader(
    int32_t stream_id,
    const network::ResourceRequest& request,
    int32_t annotation,
    FrontEndLoadFactory factory,
    Reply reply,
    base::TimeDelta delay) {
  auto loader = std::make_unique<FrontEndResourceLoader>(
      stream_id, this, request, annotation, std::move(factory),
      std::move(reply), delay);
  auto at = std::lower_bound(
      loaders_.begin(), loaders_.end(), loader.get(),
      [](const std::unique_ptr<FrontEndResourceLoader>& a,
         const FrontEndResourceLoader* b) { return a.get() < b; });
  // Inserted at the place lower_bound found, which keeps loaders_ sorted by address.
  // FrontEndLoadDone searches with the same comparison and would miss loaders if the order were
  // broken.
  loaders_.insert(at, std::move(loader));
}

void DevToolsFrontEndHost::WriteFrontEndStream(int32_t stream_id,
                                               std::string_view piece,
                                               bool base64) {
  // The front end receives the stream id, the piece and the flag, in this order. The flag is
  // passed on as given; nothing is encoded here.
  base::Value::List values;
  values.Append(stream_id);
  values.Append(std::string(piece));
  values.Append(base64);
  CallClientFunction(names::kStreamWrite, values);
}

// Starts a new loader for the same stream. The reply moves into it, so the front end is answered
// by the attempt that ends the chain and not by the one that failed.
void DevToolsFrontEndHost::RetryFrontEndLoad(
    int32_t stream_id,
    const network::ResourceRequest& request,
    int32_t annotation,
    FrontEndLoadFactory factory,
    Reply reply,
    base::TimeDelta delay) {
  StartResourceLoader(stream_id, request, annotation, std::move(factory),
                      std::move(reply), delay);
}

void DevToolsFrontEndHost::FrontEndLoadDone(FrontEndResourceLoader* loader) {
  auto at = std::lower_bound(
      loaders_.begin(), loaders_.end(), loader,
      [](const std::unique_ptr<FrontEndResourceLoader>& a,
         const FrontEndResourceLoader* b) { return a.get() < b; });
  // A loader that is not in the list, such as one reported a second time, is ignored.
  if (at == loaders_.end() || at->get() != loader) {
    return;
  }
  // The loader may still be inside its own call: let it go after it.
  std::unique_ptr<FrontEndResourceLoader> done = std::move(*at);
  loaders_.erase(at);
  base::SingleThreadTaskRunner::GetCurrentDefault()->DeleteSoon(
      FROM_HERE, std::move(done));
}

// Puts the front end where the dock state says and can be called again whenever that state
// changes. Docked, it is a child of view_ and any window is closed; undocked, it leaves its parent
// and gets a window, made at the first need and just shown again after that.
void DevToolsFrontEndHost::PlaceFrontEnd(bool activate) {
  if (!front_end_view_) {
    return;
  }
  if (IsDocked()) {
    CloseWindow();
    // Skipped when the view is already in place, and when view_ is gone because the page was
    // handed over.
    if (front_end_view_->parent() != view_.get() && view_) {
      view_->AddChildView(front_end_view_.get());
    }
  } else {
    if (views::View* parent = front_end_view_->parent()) {
      parent->RemoveChildView(front_end_view_.get());
    }
    if (!window_) {
      window_ = std::make_unique<views::Widget>();
      views::Widget::InitParams params;
      params.ownership =
          views::Widget::InitParams::Ownership::kClientOwnsWidget;
      // The chosen bounds are kept, so later calls give this same rectangle and do not compute it
      // from the preferences again.
      window_bounds_ = window_bounds();
      params.bounds = *window_bounds_;
      params.delegate = this;
      SetTitle(title_);
      window_->Init(std::move(params));
      window_->AddObserver(this);
    }
    if (activate) {
      window_->Show();
    } else {
      window_->ShowInactive();
    }
  }
  // Set after the placing, so the tools count as showing, and focus is reported to the delegate,
  // from here on.
  shown_ = true;
}

void DevToolsFrontEndHost::CloseWindow() {
  if (!window_) {
    return;
  }
  // Moved out first: window_ is null during the close, so a widget notice that arrives meanwhile
  // matches no window and cannot start a second close.
  std::unique_ptr<views::Widget> window = std::move(window_);
  window->RemoveObserver(this);
  // A window the user closed has had its bounds saved in OnWidgetClosing; this covers the closes
  // that start here.
  if (!window->IsClosed()) {
    SaveWindowBounds(*window);
    window->CloseNow();
  }
}

void DevToolsFrontEndHost::OnWidgetClosing(views::Widget* widget) {
  if (widget == window_.get()) {
    // Saved now, while the widget still has its bounds; by OnWidgetDestroyed it is too late to
    // ask.
    SaveWindowBounds(*widget);
  }
}

void DevToolsFrontEndHost::OnWidgetDestroyed(views::Widget* widget) {
  if (widget != window_.get()) {
    return;
  }
  // The user closed the front end's window: the front end goes with it,
  // once, after the widget's own notice.
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(
                     [](base::WeakPtr<DevToolsFrontEndHost> host) {
                       if (host) {
                         // Frees the widget object before the tools close. CloseDevTools reaches
                         // CloseWindow again, which then finds nothing to do.
                         host->CloseWindow();
                         host->CloseDevTools();
                       }
                     },
                     weak_factory_.GetWeakPtr()));
}

void DevToolsFrontEndHost::Attach() {
  // Can be called freely: an existing session is kept, and without an inspected page nothing
  // happens.
  if (agent_host_ || !GetWebContents()) {
    return;
  }
  agent_host_ = content::DevToolsAgentHost::GetOrCreateFor(GetWebContents());
  if (agent_host_ && !agent_host_->AttachClient(this)) {
    // A refused attachment leaves no agent, so the next protocol message tries again.
    agent_host_ = nullptr;
  }
}

// Switches to an agent the caller chose in place of the inspected page's own. Null, or the agent
// already in use, changes nothing. If the new agent refuses, the old session is gone as well, and
// the next protocol message attaches to the inspected page.
void DevToolsFrontEndHost::AttachTo(
    scoped_refptr<content::DevToolsAgentHost> agent_host) {
  if (!agent_host || agent_host == agent_host_) {
    return;
  }
  Detach();
  if (agent_host->AttachClient(this)) {
    agent_host_ = std::move(agent_host);
  }
}

void DevToolsFrontEndHost::Detach() {
  // Cleared before the call, so a notice that arrives during the detaching already finds the host
  // without an agent. Detaching twice has no effect.
  if (scoped_refptr<content::DevToolsAgentHost> host = std::move(agent_host_)) {
    host->DetachClient(this);
  }
}

void DevToolsFrontEndHost::OnWebContentsFocused() {
  if (delegate_ && shown_) {
    delegate_->HandleFrontEndFocused();
  }
}

// The one place where the tools end, whether the contents went by itself or through CloseDevTools.
// The check on front_end_ makes a second call do nothing, so the delegate hears of the close once.
void DevToolsFrontEndHost::WebContentsDestroyed() {
  if (!front_end_) {
    return;
  }
  Detach();
  Observe(nullptr);
  // Has to happen while front_end_ still points at the contents; a contents that outlives the
  // tools then no longer leads back to this host.
  front_end_->RemoveUserData(&kFrontEndHostKey);
  front_end_ = nullptr;
  loaded_ = false;
  shown_ = false;
  // The window shows the front end's view, so it closes before the view is destroyed.
  CloseWindow();
  front_end_view_.reset();
  // Told last, when all state is reset: a delegate that asks the host now finds the tools closed.
  if (delegate_) {
    delegate_->HandleFrontEndClosed();
  }
}

}  // namespace vireo
