/*
 * Carries what a page and its embedder tell each other: it maps frames to the contents that own
 * them, opens windows for scripts, tracks focus and visibility, and passes input and page reports
 * on. Reports from the page go out to the observers, to the delegate, or to both. The delegate may
 * be missing, so the code tests for it before use, and the window and key paths test again after
 * calls that may have removed it. State setters compare first, store second and notify last, so a
 * repeated value causes no notice and listeners read the new one.
 */
#include "platform/content/public/browser/web_contents.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string_view>
#include <utility>

#include "platform/base/logging.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/base/no_destructor.h"
#include "platform/base/strings/string_util.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/content/public/browser/content_browser_client.h"
#include "platform/content/public/browser/guest_delegate.h"
#include "platform/content/public/browser/navigation_controller.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/render_process_host.h"
#include "platform/content/public/browser/web_contents_delegate.h"
#include "platform/content/public/common/content_client.h"

namespace content {
namespace {

// Frames by their global ids; touched only on the UI thread.
std::map<std::pair<int, int>, WebContents*>& GetFrameOwners() {
  // NoDestructor leaves the map in place at process exit, so a contents destroyed late can still
  // erase its entries. The values are bare pointers: AttachFrame adds them, and DetachFrame or the
  // contents' destructor must take them out before the contents is gone.
  static base::NoDestructor<std::map<std::pair<int, int>, WebContents*>> owners;
  return *owners;
}

// The bounds `features` ("left=10,top=20,width=300,height=200") name; 0
// where they name none.
gfx::Rect BoundsFromFeatures(const std::string& features) {
  // Walks the comma-separated items. The last item sets `end` to the size, so `start = end + 1`
  // ends the loop; an empty string makes one pass over an empty item. "left=10,width=300" gives
  // {10, 0, 300, 0}. A key given twice keeps its last value, and a value that is no number counts
  // as 0, as atoi has it.
  int values[4] = {0, 0, 0, 0};
  static constexpr std::string_view kKeys[4] = {"left", "top", "width",
                                                "height"};
  size_t start = 0;
  while (start <= features.size()) {
    size_t end = features.find(',', start);
    if (end == std::string::npos) {
      end = features.size();
    }
    std::string_view item(features.data() + start, end - start);
    size_t equals = item.find('=');
    if (equals != std::string_view::npos) {
      std::string_view key = item.substr(0, equals);
      std::string value(item.substr(equals + 1));
      for (size_t i = 0; i < 4; ++i) {
        if (key == kKeys[i]) {
          values[i] = std::atoi(value.c_str());
        }
      }
    }
    start = end + 1;
  }
  return gfx::Rect(values[0], values[1], values[2], values[3]);
}

std::vector<WebContents*>& LiveContents() {
  static base::NoDestructor<std::vector<WebContents*>> contents;
  return *contents;
}

}  // namespace

WebContents::WebContents() {
  LiveContents().push_back(this);
}

// static
std::vector<WebContents*> WebContents::GetAllWebContents() {
  // Returned by value, so a caller may create or destroy contents while walking its copy; the
  // pointers in that copy can go stale meanwhile.
  return LiveContents();
}

WebContents::~WebContents() {
  // Leaving the list comes first, so an observer told of the end no longer finds this contents in
  // GetAllWebContents. The frame entries go last: while the observers run, FromRenderFrameHost
  // still answers for frames not yet detached.
  std::erase(LiveContents(), this);
  NotifyDestroyed();
  std::erase_if(GetFrameOwners(),
                [this](const auto& entry) { return entry.second == this; });
}

void WebContents::NotifyDestroyed() {
  // An observer may delete itself when told, leaving the list as it goes:
  // the others let go of the contents only once all were told.
  for (WebContentsObserver& observer : observers_) {
    observer.WebContentsDestroyed();
  }
  for (WebContentsObserver& observer : observers_) {
    // Clearing the back pointer leaves an observer that outlives the contents with null instead of
    // a dangling pointer. Since the observers are removed here too, a second call does nothing for
    // them; WebContentsImpl's destructor relies on that, as it calls this before the base
    // destructor does.
    observer.web_contents_ = nullptr;
    observers_.RemoveObserver(&observer);
  }
}

const GURL& WebContents::GetLastCommittedURL() const {
  static const base::NoDestructor<GURL> empty;
  return *empty;
}

void WebContents::OnDraggableRegions(
    RenderFrameHost* /*frame*/,
    const std::vector<DraggableRegion>& regions) {
  if (delegate_) {
    delegate_->DraggableRegionsChanged(regions, this);
  }
}

// static
WebContents* WebContents::FromRenderFrameHost(RenderFrameHost* frame) {
  if (!frame) {
    return nullptr;
  }
  auto it = GetFrameOwners().find(frame->GetGlobalId());
  return it == GetFrameOwners().end() ? nullptr : it->second;
}

RenderFrameHost* WebContents::GetFocusedFrame() const {
  if (!focused_frame_id_) {
    return nullptr;
  }
  // Kept by id: the frame may have gone, or moved to another contents.
  RenderFrameHost* frame = RenderFrameHost::FromID(focused_frame_id_->first,
                                                   focused_frame_id_->second);
  // FromRenderFrameHost accepts null, so an id that finds no frame and a frame owned by another
  // contents both end as null here.
  return FromRenderFrameHost(frame) == this ? frame : nullptr;
}

void WebContents::SetFocusedFrame(RenderFrameHost* frame) {
  std::optional<std::pair<int, int>> id;
  if (frame) {
    id = frame->GetGlobalId();
  }
  if (id == focused_frame_id_) {
    return;
  }
  // Stored before DidChangeFocus, because WebContentsImpl answers that call by working out the
  // frames' focus flags from GetFocusedFrame. A null frame clears the id.
  focused_frame_id_ = id;
  DidChangeFocus();
}

void WebContents::AttachFrame(RenderFrameHost* frame) {
  // Assignment replaces an earlier owner, so a frame attached twice belongs to the contents that
  // attached it last.
  GetFrameOwners()[frame->GetGlobalId()] = this;
}

void WebContents::DetachFrame(RenderFrameHost* frame) {
  GetFrameOwners().erase(frame->GetGlobalId());
}

namespace {

// Whether the features ask that the new page not reach its opener.
bool FeaturesSuppressOpener(const std::string& features) {
  // Splits at commas and at spaces, so "popup, noopener" yields "popup", an empty item and
  // "noopener"; the empty item matches no key. A key without "=" counts as "yes", which makes a
  // bare "noopener" suppress the opener, while "noopener=0" and "noopener=no" do not.
  size_t start = 0;
  while (start <= features.size()) {
    size_t end = features.find_first_of(", ", start);
    if (end == std::string::npos) {
      end = features.size();
    }
    std::string item = features.substr(start, end - start);
    const size_t equals = item.find('=');
    const std::string key = item.substr(0, equals);
    const std::string value =
        equals == std::string::npos ? "yes" : item.substr(equals + 1);
    if ((key == "noopener" || key == "noreferrer") && value != "no" &&
        value != "0") {
      return true;
    }
    start = end + 1;
  }
  return false;
}

// A target that names a window: not empty, and none of the reserved ones.
bool IsWindowName(const std::string& target) {
  const std::string lower = base::ToLowerASCII(target);
  return !lower.empty() && lower != "_blank" && lower != "_self" &&
         lower != "_parent" && lower != "_top";
}

}  // namespace

WebContents* WebContents::NavigateNamedWindowFromPage(
    RenderFrameHost* opener,
    const CreateNewWindowParams& params) {
  // Null means no window was reused: the target is empty or reserved, no related window has the
  // name, or the opener's sandbox forbids navigating others.
  if (!IsWindowName(params.frame_name)) {
    return nullptr;
  }
  WebContents* existing = FindRelatedWindowNamed(params.frame_name);
  // A sandboxed document navigates no other window by its name.
  if (!existing ||
      (opener && opener->IsSandboxed(blink::WebSandboxFlags::kNavigation))) {
    return nullptr;
  }
  // The window found by name is returned even when the URL is invalid or there is no controller;
  // then it just keeps the page it shows.
  if (params.target_url.is_valid() && existing->GetController()) {
    NavigationController::LoadURLParams load(params.target_url);
    load.referrer = params.referrer;
    load.is_renderer_initiated = true;
    load.has_user_gesture = params.user_gesture;
    load.initiator_origin = opener ? opener->GetLastCommittedOrigin()
                                   : url::Origin::Create(GetLastCommittedURL());
    existing->GetController()->LoadURLWithParams(load);
  }
  return existing;
}

WebContents* WebContents::OpenWindowFromPage(
    RenderFrameHost* opener,
    const CreateNewWindowParams& asked) {
  // A sandboxed document opens windows only with allow-popups, the browser
  // deciding by the flags it gave the document.
  if (opener && opener->IsSandboxed(blink::WebSandboxFlags::kPopups)) {
    opener->AddMessageToConsole(
        3, "Blocked opening '" + asked.target_url.spec() +
               "' in a new window because the request was made in a "
               "sandboxed frame whose 'allow-popups' permission is not set.");
    return nullptr;
  }
  CreateNewWindowParams params = asked;
  // Bounds the caller set win. The feature string is read only when they equal the default
  // rectangle.
  if (params.bounds == gfx::Rect()) {
    params.bounds = BoundsFromFeatures(params.raw_features);
  }
  ContentBrowserClient* client =
      GetContentClient() ? GetContentClient()->browser() : nullptr;
  // Starts as true, so a client that leaves it alone keeps the opener away from the new window.
  // The opener gets access only if the client clears this and the features carry no "noopener" or
  // "noreferrer".
  bool no_javascript_access = true;
  if (!client ||
      !client->CanCreateWindow(
          opener, GetLastCommittedURL(), params.target_url, params.referrer,
          params.frame_name, params.disposition, params.raw_features,
          params.user_gesture, false, &no_javascript_access)) {
    return nullptr;
  }
  // Asked before a contents is made, so nothing has to be undone when the delegate wants to
  // provide the window itself.
  if (!delegate_ ||
      delegate_->IsWebContentsCreationOverridden(opener, params)) {
    return nullptr;
  }
  // A guest's embedder makes the contents of the guest's new windows.
  std::unique_ptr<WebContents> created;
  if (GuestDelegate* guest = GetGuestDelegate()) {
    CreateParams create_params(GetBrowserContext());
    create_params.opener_suppressed =
        no_javascript_access || FeaturesSuppressOpener(params.raw_features);
    created = guest->CreateNewGuestWindow(create_params);
  } else {
    created = Create(CreateParams(GetBrowserContext()));
  }
  if (!created) {
    return nullptr;
  }
  // A bare pointer for the steps below. Ownership stays in `created` until AddNewContents takes
  // it, so the early return after WebContentsCreated destroys the new contents.
  WebContents* new_contents = created.get();
  // Its documents keep the opener's sandbox, unless it may escape it.
  if (opener &&
      opener->IsSandboxed(
          blink::WebSandboxFlags::kPropagatesToAuxiliaryBrowsingContexts)) {
    new_contents->opened_sandbox_flags_ = opener->GetSandboxFlags();
  }
  // Once AddNewContents has taken `created`, its new owner may drop the contents at once. From
  // there on, `alive` tells whether new_contents may still be touched.
  base::WeakPtr<WebContents> alive = new_contents->weak_factory_.GetWeakPtr();
  const int opener_process = opener ? opener->GetProcess()->GetID() : -1;
  const int opener_frame = opener ? opener->GetRoutingID() : -1;
  delegate_->WebContentsCreated(this, opener_process, opener_frame, params,
                                new_contents);
  if (!delegate_) {
    return nullptr;
  }
  // Must run before the storage copy and the process sharing below, since both read
  // opener_frame_id(). Without an opener the id passed is 0, which those tests take as no
  // reachable opener.
  new_contents->SetOpenedByPage(
      opener ? opener->GetFrameTreeNodeId() : 0,
      !no_javascript_access && !FeaturesSuppressOpener(params.raw_features));
  // A window its opener may reach starts with a copy of the opener's
  // window session, as browsers give it.
  if (new_contents->opener_frame_id() != 0) {
    new_contents->CopySessionStorageOf(this);
  }
  if (IsWindowName(params.frame_name)) {
    new_contents->main_frame_name_ = params.frame_name;
  }
  // A window its opener may reach lives in the opener's renderer, as one
  // browsing-context group: its initial empty document is there at once
  // for the opener's script. A guest's windows stay apart.
  if (opener && new_contents->opener_frame_id() != 0 && !GetGuestDelegate() &&
      client->PlacesWindowWithOpener(opener, new_contents)) {
    new_contents->JoinOpenerProcess(opener);
  }
  bool was_blocked = false;
  delegate_->AddNewContents(this, std::move(created), params.target_url,
                            params.disposition, params.bounds,
                            params.user_gesture, &was_blocked);
  // The new page loads its URL once it is adopted.
  if (!alive) {
    return nullptr;
  }
  if (!params.target_url.is_valid() || !new_contents->GetController()) {
    return new_contents;
  }
  NavigationController::LoadURLParams load(params.target_url);
  load.referrer = params.referrer;
  load.is_renderer_initiated = true;
  load.has_user_gesture = params.user_gesture;
  load.initiator_origin = opener ? opener->GetLastCommittedOrigin()
                                 : url::Origin::Create(GetLastCommittedURL());
  new_contents->GetController()->LoadURLWithParams(load);
  // Starting the load can run code that closes the new window, so the pointer is handed back only
  // if the contents is still there.
  return alive ? new_contents : nullptr;
}

void WebContents::OpenURLFromPage(const OpenURLParams& params) {
  if (delegate_) {
    delegate_->OpenURLFromTab(this, params);
  }
}

void WebContents::OnThemeColor(std::optional<uint32_t> argb) {
  if (theme_color_ == argb) {
    return;
  }
  theme_color_ = argb;
  for (WebContentsObserver& observer : observers_) {
    observer.DidChangeThemeColor();
  }
}

void WebContents::OnConsoleMessage(RenderFrameHost* frame,
                                   int32_t level,
                                   const std::u16string& message,
                                   int32_t line,
                                   const std::u16string& source) {
  for (WebContentsObserver& observer : observers_) {
    observer.OnDidAddMessageToConsole(frame, level, message, line, source);
  }
  // With logging on, the process log has it too; verbose messages only
  // with verbose logging.
  const logging::LogSeverity severity = level <= 0   ? logging::LOGGING_VERBOSE
                                        : level == 1 ? logging::LOGGING_INFO
                                        : level == 2 ? logging::LOGGING_WARNING
                                                     : logging::LOGGING_ERROR;
  // Level 0 or below needs verbose logging and higher levels need their severity switched on.
  // Observers were told before this test, so they get the message even when the log does not. The
  // max below raises a verbose message to INFO: level 0 with verbose logging on is written as
  // INFO, level 2 as WARNING.
  if (severity == logging::LOGGING_VERBOSE
          ? !VLOG_IS_ON(1)
          : !logging::ShouldCreateLogMessage(severity)) {
    return;
  }
  logging::LogMessage("CONSOLE", line,
                      std::max(severity, logging::LOGGING_INFO))
          .stream()
      << '"' << base::UTF16ToUTF8(message)
      << "\", source: " << base::UTF16ToUTF8(source) << " (" << line << ")";
}

void WebContents::EnterFullscreenFromPage(RenderFrameHost* frame) {
  if (delegate_) {
    delegate_->EnterFullscreenModeForTab(frame);
  }
}

void WebContents::ExitFullscreen() {
  if (delegate_) {
    delegate_->ExitFullscreenModeForTab(this);
  }
}

void WebContents::RequestBoundsFromPage(const gfx::Rect& bounds) {
  if (delegate_) {
    delegate_->SetContentsBounds(this, bounds);
  }
}

void WebContents::OnMediaPlaying(bool playing) {
  for (WebContentsObserver& observer : observers_) {
    if (playing) {
      observer.MediaStartedPlaying();
    } else {
      observer.MediaStoppedPlaying();
    }
  }
}

void WebContents::OnTargetUrl(const GURL& url) {
  if (delegate_) {
    delegate_->UpdateTargetURL(this, url);
  }
}

void WebContents::OnRendererResponsive() {
  if (delegate_) {
    delegate_->RendererResponsive(this);
  }
}

void WebContents::OnZoomRequest(bool zoom_in) {
  if (delegate_) {
    delegate_->ContentsZoomChange(zoom_in);
  }
}

void WebContents::OnFindReply(int request_id,
                              int number_of_matches,
                              const gfx::Rect& selection_rect,
                              int active_match_ordinal,
                              bool final_update) {
  if (delegate_) {
    delegate_->FindReply(this, request_id, number_of_matches, selection_rect,
                         active_match_ordinal, final_update);
  }
}

bool WebContents::OnContextMenu(RenderFrameHost* frame,
                                const ContextMenuParams& params) {
  ContentBrowserClient* client =
      GetContentClient() ? GetContentClient()->browser() : nullptr;
  // The client is asked first and the delegate only if the client declined. False means that
  // neither showed a menu.
  if (client && client->HandleGuestFrameContextMenu(frame, params)) {
    return true;
  }
  return delegate_ && delegate_->HandleContextMenu(frame, params);
}

void WebContents::RequestPointerLockFromPage(bool user_gesture,
                                             bool last_unlocked_by_target) {
  if (delegate_) {
    delegate_->RequestPointerLock(this, user_gesture, last_unlocked_by_target);
  }
}

void WebContents::RequestKeyboardLockFromPage(bool escape_key_locked) {
  if (delegate_) {
    delegate_->RequestKeyboardLock(this, escape_key_locked);
  }
}

// Offers a key to the delegate before the page. False is returned only when PreHandleKeyboardEvent
// reports the key handled. With `page_answers` set, a key-down and the keys behind it wait in
// keys_awaiting_page_ until OnKeyDownResult; otherwise the delegate gets its second chance,
// HandleKeyboardEvent, at once.
bool WebContents::ForwardKeyboardEvent(
    const input::NativeWebKeyboardEvent& event,
    bool page_answers) {
  if (!delegate_) {
    return true;
  }
  base::WeakPtr<WebContents> alive = weak_factory_.GetWeakPtr();
  if (delegate_->PreHandleKeyboardEvent(this, event) ==
      KeyboardEventProcessingResult::kHandled) {
    return false;
  }
  // The delegate's first look may close the page or detach the delegate, so both are tested before
  // any member is used again.
  if (!alive || !delegate_) {
    return true;
  }
  if (page_answers) {
    // A page that went away answers nothing more.
    if (keys_frame_ != GetPrimaryMainFrame()) {
      keys_awaiting_page_.clear();
      keys_frame_ = GetPrimaryMainFrame();
    }
    const bool key_down =
        event.GetType() == blink::WebInputEvent::kRawKeyDown ||
        event.GetType() == blink::WebInputEvent::kKeyDown;
    // Keys keep their order behind a key-down the page has not answered.
    if (key_down || !keys_awaiting_page_.empty()) {
      // A copy is kept, since the event is needed after this call returns. Keys that are not
      // key-downs join as well while the queue holds something: a release typed behind an
      // unanswered press must not reach the delegate before that press.
      keys_awaiting_page_.push_back(event);
      return true;
    }
  }
  delegate_->HandleKeyboardEvent(this, event);
  return true;
}

// Settles the oldest key-down in the queue. With A-down, A-char, A-up, B-down waiting, an answer
// that A was not prevented sends the first three to the delegate and leaves B-down for its own
// answer. If A was prevented, A-down is dropped and the char and the release still go to the
// delegate.
void WebContents::OnKeyDownResult(RenderFrameHost* frame, bool prevented) {
  // Keys go to the focused frame's renderer, which answers for them.
  if ((frame != GetPrimaryMainFrame() && frame != GetFocusedFrame()) ||
      keys_frame_ != GetPrimaryMainFrame() || keys_awaiting_page_.empty()) {
    return;
  }
  // What the page prevented stays with it.
  input::NativeWebKeyboardEvent key_down = keys_awaiting_page_.front();
  // The front is a key-down whenever the queue is not empty: ForwardKeyboardEvent starts an empty
  // queue with nothing else, and the loop below stops at the next one.
  keys_awaiting_page_.pop_front();
  std::vector<input::NativeWebKeyboardEvent> unhandled;
  if (!prevented) {
    unhandled.push_back(key_down);
  }
  while (!keys_awaiting_page_.empty() &&
         keys_awaiting_page_.front().GetType() !=
             blink::WebInputEvent::kRawKeyDown &&
         keys_awaiting_page_.front().GetType() !=
             blink::WebInputEvent::kKeyDown) {
    unhandled.push_back(keys_awaiting_page_.front());
    keys_awaiting_page_.pop_front();
  }
  // The events were moved out of the queue into a local list, so a delegate that closes the page
  // or forwards new keys during this loop does not disturb it.
  base::WeakPtr<WebContents> alive = weak_factory_.GetWeakPtr();
  for (const input::NativeWebKeyboardEvent& event : unhandled) {
    if (!alive || !delegate_) {
      return;
    }
    delegate_->HandleKeyboardEvent(this, event);
  }
}

// True leaves the event to go on to the page. A mouse press is announced through ContentsMouseDown
// first, which may destroy the contents; then false is returned without touching a member.
bool WebContents::ForwardMouseEvent(const blink::WebMouseEvent& event) {
  if (!delegate_) {
    return true;
  }
  if (event.GetType() == blink::WebInputEvent::kMouseDown) {
    base::WeakPtr<WebContents> alive = weak_factory_.GetWeakPtr();
    delegate_->ContentsMouseDown(this);
    if (!alive || !delegate_) {
      return false;
    }
  }
  return !delegate_->PreHandleMouseEvent(this, event);
}

void WebContents::SetPageBaseBackgroundColor(std::optional<uint32_t> argb) {
  if (argb == page_base_background_color_) {
    return;
  }
  page_base_background_color_ = argb;
  for (WebContentsObserver& observer : observers_) {
    observer.OnBackgroundColorChanged();
  }
}

void WebContents::OnCursorChanged(const ui::Cursor& cursor) {
  for (WebContentsObserver& observer : observers_) {
    observer.DidChangeCursor(cursor);
  }
}

void WebContents::OnTakeFocus(RenderFrameHost* frame, bool reverse) {
  if (frame != GetPrimaryMainFrame()) {
    OnChildFrameTakeFocus(frame, reverse);
    return;
  }
  if (delegate_) {
    delegate_->TakeFocus(this, reverse);
  }
}

void WebContents::OnPreferredSize(RenderFrameHost* frame,
                                  const gfx::Size& size) {
  // Sizes from child frames are dropped, as are sizes that arrive while preferred-size reporting
  // is off.
  if (preferred_size_mode_ && delegate_ && frame == GetPrimaryMainFrame()) {
    delegate_->UpdatePreferredSize(this, size);
  }
}

void WebContents::OnInputEventForwarded(const blink::WebInputEvent& event) {
  for (WebContentsObserver& observer : observers_) {
    observer.DidForwardInputEvent(event);
  }
}

void WebContents::WasShown() {
  if (visible_) {
    return;
  }
  visible_ = true;
  // Showing a page counts as activity, and so does gaining focus in SetPageFocus; hiding and
  // losing focus leave the time as it was.
  last_active_time_ = base::Time::Now();
  for (WebContentsObserver& observer : observers_) {
    observer.OnVisibilityChanged(true);
  }
  DidChangeVisibility();
}

void WebContents::WasHidden() {
  if (!visible_) {
    return;
  }
  visible_ = false;
  for (WebContentsObserver& observer : observers_) {
    observer.OnVisibilityChanged(false);
  }
  DidChangeVisibility();
}

void WebContents::SetEmulatedViewSize(std::optional<gfx::Size> size) {
  if (size == emulated_view_size_) {
    return;
  }
  // Stored before OnPageMediaChanged, which in WebContentsImpl sends the page its new size and
  // scale. The equality test above spares the renderer a repeated message.
  emulated_view_size_ = size;
  OnPageMediaChanged();
}

void WebContents::SetEmulatedScreen(float device_scale_factor, bool mobile) {
  if (device_scale_factor == emulated_device_scale_factor_ &&
      mobile == emulates_mobile_screen_) {
    return;
  }
  emulated_device_scale_factor_ = device_scale_factor;
  emulates_mobile_screen_ = mobile;
  OnPageMediaChanged();
}

void WebContents::SetViewportSize(const gfx::Size& size) {
  if (size == viewport_size_) {
    return;
  }
  viewport_size_ = size;
  OnPageMediaChanged();
}

void WebContents::SetPageFocus(bool focused) {
  if (page_focused_ == focused) {
    return;
  }
  // The flag is set before observers and frames hear of it. DidChangeFocus comes last and leads
  // WebContentsImpl to send the frames their new focus flags.
  page_focused_ = focused;
  if (focused) {
    last_active_time_ = base::Time::Now();
  }
  for (WebContentsObserver& observer : observers_) {
    if (focused) {
      observer.OnWebContentsFocused();
    } else {
      observer.OnWebContentsLostFocus();
    }
  }
  DidChangeFocus();
}

}  // namespace content
