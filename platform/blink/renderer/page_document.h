#ifndef PLATFORM_BLINK_RENDERER_PAGE_DOCUMENT_H_
#define PLATFORM_BLINK_RENDERER_PAGE_DOCUMENT_H_

#include <v8-context.h>
#include <v8-function-callback.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-persistent-handle.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/base/threading/thread_checker.h"
#include "platform/base/time/time.h"
#include "platform/blink/public/common/messaging/cloneable_message.h"
#include "platform/blink/renderer/page_navigation_request.h"
#include "platform/network/url/gurl.h"
#include "platform/ui/gfx/geometry/rect.h"

namespace blink {

// An icon link of a document; the kinds have the engine's values.
struct FaviconUrl {
  enum class IconType {
    kInvalid = 0,
    kFavicon = 1,
    kTouch = 2,
    kTouchPrecomposed = 4
  };
  GURL icon_url;  // Resolved against the document's base URL.
  IconType icon_type = IconType::kInvalid;
  std::string sizes;  // The `sizes` attribute as written.
};

// An iframe of a document, in document order.
struct ChildFrame {
  std::string name;  // The `name` attribute; empty without one.
  GURL url;          // `src` resolved; "about:blank" without one.
  // The `srcdoc` attribute, whose document the frame shows instead (its
  // URL is then "about:srcdoc").
  std::optional<std::string> srcdoc;
  // The document's load event still waits for this frame's first load.
  bool holds_load = false;
  // A `sandbox` without allow-same-origin: the frame's origin is opaque.
  bool opaque_origin = false;
  // The `sandbox` attribute; none without one.
  std::optional<std::string> sandbox;
  // When the document found it, where its load starts for the timeline.
  base::TimeTicks made = base::TimeTicks::Now();
};

// A network hint of a document's links: a preconnect to the origin of
// `url`, with or without credentials, or a DNS prefetch of its host.
struct NetworkHint {
  enum class Kind { kPreconnect, kDnsPrefetch };
  Kind kind = Kind::kPreconnect;
  GURL url;  // Resolved against the document's base URL.
  bool allow_credentials = false;
};

// A rectangle of the page that drags (or, not draggable, excludes from
// dragging) its window.
struct DraggableRegion {
  bool draggable = true;
  gfx::Rect bounds;
};

// How the page asks a navigation to open; the engine's values.
enum class NavigationPolicy {
  kDownload = 0,
  kCurrentTab = 1,
  kNewBackgroundTab = 2,
  kNewForegroundTab = 3,
  kNewWindow = 4,
  kNewPopup = 5,
};

enum class ConsoleMessageLevel {
  kVerbose = 0,
  kInfo = 1,
  kWarning = 2,
  kError = 3
};

// What a page document tells its frame. Every call arrives as a posted
// task, never inside the call that caused it; the delegate may delete the
// document from any of them. Do-nothing defaults.
class PageDocumentDelegate {
 public:
  virtual ~PageDocumentDelegate() = default;

  // The document events, in the engine's order: child frames as the parser
  // meets their iframes; the title (only when the document has a title
  // element) and the theme colour (only with a theme-colour meta element);
  // DOMContentLoaded; the icon links (only when there are some); load.
  virtual void DidCreateChildFrame(const ChildFrame& /*frame*/) {}
  // Inside the call that connects an iframe (or changes the `src` of one
  // the browser has not heard of yet): the `index`th frame as it now is,
  // so that an empty one has its initial document at once.
  virtual void DescribeChildFrameNow(int /*index*/,
                                     const ChildFrame& /*frame*/) {}
  // Whether the child frames told of are made and report their loads (see
  // `PageDocument::ReleaseChildLoad`); only then does the document's load
  // wait for them.
  virtual bool LoadsChildFrames() const { return false; }
  // A script gave the `index`th child frame's iframe a new `src`.
  virtual void DidChangeChildFrameSource(int /*index*/, const GURL& /*url*/) {}
  // ... or a new `srcdoc`: the frame shows it.
  virtual void DidChangeChildFrameSrcdoc(int /*index*/,
                                         const std::string& /*srcdoc*/) {}
  // ... or a new `sandbox` (none: it was removed), for the frame's next
  // navigation.
  virtual void DidChangeChildFrameSandbox(
      int /*index*/,
      const std::optional<std::string>& /*sandbox*/) {}
  // A script took the `index`th child frame's iframe out of the document:
  // that frame goes, the later ones move up a place.
  virtual void DidRemoveChildFrame(int /*index*/) {}
  // The same, told at once, while the document's script runs: it may run
  // no script.
  virtual void WillRemoveChildFrame(int /*index*/) {}
  virtual void DidReceiveTitle(const std::string& /*title*/) {}
  virtual void DidChangeThemeColor(std::optional<uint32_t> /*argb*/) {}
  virtual void DidFinishDocumentLoad() {}
  virtual void DidUpdateFaviconUrls(const std::vector<FaviconUrl>& /*icons*/) {}
  virtual void DidFinishLoad() {}
  // The hints of links that joined the document after parsing (a page
  // script's), one call per insertion or per new rel or href of a link in
  // it, resolved as the parsed ones are.
  virtual void DidAddNetworkHints(const std::vector<NetworkHint>& /*hints*/) {}

  // What the page asks of the browser (from the test controls until page
  // scripts run).
  virtual void RequestNavigation(const GURL& /*url*/,
                                 NavigationPolicy /*policy*/) {}
  // A link with a download attribute, and the name it suggests ("" for
  // none).
  virtual void RequestDownload(const GURL& /*url*/,
                               const std::string& /*suggested_name*/) {}
  virtual void RequestOpenWindow(const GURL& /*url*/,
                                 const std::string& /*frame_name*/,
                                 const std::string& /*features*/) {}
  virtual void RequestClose() {}
  // A script's window.open: blocks until the browser decided; the new
  // window's id when the page may reach it, else 0.
  virtual int32_t OpenWindowFromScript(const GURL& /*url*/,
                                       const std::string& /*frame_name*/,
                                       const std::string& /*features*/) {
    return 0;
  }
  // `document.cookie`: what the browser gives the document ("" without
  // a browser), and a line the page stores; both block until the browser
  // answered, so a stored cookie goes with the page's next request.
  virtual std::string DocumentCookie() { return std::string(); }
  virtual void SetDocumentCookie(const std::string& /*line*/) {}
  // A script posts `data` (a structured clone) to a window it reached, or
  // closes one; windows as `mojom::FrameDocumentEvent::kPostMessage` says.
  // The message ports it transfers go with it.
  virtual void PostWindowMessage(int32_t /*target*/,
                                 const std::string& /*target_origin*/,
                                 const std::string& /*data*/,
                                 std::vector<MessagePortChannel> /*ports*/) {}
  virtual void CloseWindow(int32_t /*target*/) {}
  // A window this frame opened (named as above) closed.
  virtual void OpenedWindowClosed(int32_t /*window*/) {}
  // A script's focus() of a window it reached (named as above).
  virtual void FocusWindow(int32_t /*target*/) {}
  // The document's page set its referrer policy (a meta element's token,
  // checked); told as the document is parsed, before its loads start.
  virtual void DidSetReferrerPolicy(const std::string& /*token*/) {}
  // The `referrerpolicy` (a checked token) of the iframe whose child frame
  // `index` is told next (DidCreateChildFrame), for its first navigation.
  virtual void DidSetChildFrameReferrerPolicy(int /*index*/,
                                              const std::string& /*token*/) {}
  // A script posted `data` (a structured clone) on the BroadcastChannel
  // `name`, for the documents of its origin in other renderers.
  virtual void BroadcastMessage(const std::string& /*name*/,
                                const std::string& /*data*/) {}
  // A web-lock request, release or query `id` (see
  // `content::OnWebLockEvent`), answered by a web-lock window notice.
  virtual void SendWebLock(uint32_t /*id*/,
                           const std::vector<std::string>& /*items*/) {}
  // A dedicated worker `id` of the frame started (its first script waiting
  // for a debugger when `waiting`) or ended.
  virtual void DidChangeDedicatedWorker(int /*id*/,
                                        bool /*started*/,
                                        const GURL& /*url*/,
                                        const std::string& /*name*/,
                                        bool /*waiting*/) {}
  // A script navigates a window of another renderer (as `PostWindowMessage`
  // names windows) as `request` says (a form's POST with its body); the
  // browser decides whether it may, and asks that window's beforeunload.
  virtual void NavigateWindow(int32_t /*target*/,
                              const PageNavigationRequest& /*request*/) {}
  virtual void BeforeUnloadAnswered(bool /*proceed*/) {}
  // A link, location change or form of the page's own frame.
  virtual void RequestPageNavigation(const PageNavigationRequest& request) {
    RequestNavigation(request.url, NavigationPolicy::kCurrentTab);
  }
  // The page moved inside its document (a fragment, pushState or
  // replaceState); `state` is the entry's serialised state.
  virtual void DidNavigateSameDocument(const GURL& /*url*/,
                                       SameDocumentKind /*kind*/,
                                       const std::string& /*state*/) {}
  // history.go(offset): 0 reloads.
  virtual void RequestHistoryTraversal(int /*offset*/) {}
  // The window gained its first beforeunload listener, or lost its last.
  virtual void DidChangeBeforeUnloadListeners(bool /*has_listeners*/) {}
  virtual void EnterFullscreen() {}
  virtual void AddConsoleMessage(ConsoleMessageLevel /*level*/,
                                 const std::string& /*message*/,
                                 int /*line*/,
                                 const std::string& /*source*/) {}
  virtual void DraggableRegionsChanged(
      const std::vector<DraggableRegion>& /*regions*/) {}
};

// A page's document in a renderer: the page's HTML parsed by the DOM
// library in the isolate's document realm (see `DocumentRealm`), with its
// window, and what the browser reads of it. Scripts are kept, not run.
// Lives on its isolate's thread; owned by its frame.
class DocumentRealm;

class PageDocument {
 public:
  // A script element as the parser found it: an external one has its
  // resolved URL and no text.
  struct Script {
    GURL src;
    std::string text;
  };

  // Parses `html` (UTF-8) as the document at `url` in the isolate's
  // document realm (made, and the DOM library run, on first use), then posts
  // the document events to `delegate` on the current thread's task runner.
  // `isolate` must be entered (no context needed); `delegate` may be null and
  // must outlive the document. Null when the library failed to run or parse;
  // `error` (may be null) then gets the exception's text. Without
  // `post_events` the events wait for `PostDocumentEvents`.
  static std::unique_ptr<PageDocument> Create(v8::Isolate* isolate,
                                              const GURL& url,
                                              std::string_view html,
                                              PageDocumentDelegate* delegate,
                                              std::string* error = nullptr,
                                              bool post_events = true);

  PageDocument(const PageDocument&) = delete;
  PageDocument& operator=(const PageDocument&) = delete;
  ~PageDocument();

  const GURL& url() const { return url_; }
  // The URL relative references resolve against (a base element's, else
  // the document's).
  const GURL& base_url() const { return base_url_; }
  bool has_title() const { return has_title_; }
  const std::string& title() const { return title_; }
  // The theme-colour meta element's content as written; empty without one.
  const std::string& theme_color_text() const { return theme_color_text_; }
  // That colour as opaque ARGB, when it is one this reads (hexadecimal,
  // rgb() and named forms); none otherwise.
  std::optional<uint32_t> theme_color() const { return theme_color_; }
  const std::vector<ChildFrame>& child_frames() const { return child_frames_; }
  const std::vector<FaviconUrl>& favicon_urls() const { return favicon_urls_; }
  const std::vector<Script>& scripts() const { return scripts_; }
  // In document order; links whose href does not resolve are left out.
  const std::vector<NetworkHint>& network_hints() const {
    return network_hints_;
  }

  // The document realm's context and the document's and its window's
  // objects there. No page script runs in that context: worlds reach the
  // objects through their wrappers.
  v8::Isolate* isolate() const { return isolate_; }
  v8::Local<v8::Context> context() const;
  v8::Local<v8::Object> document() const;
  v8::Local<v8::Object> window() const;
  const std::shared_ptr<DocumentRealm>& realm() const { return realm_; }

  // The link the first element `selector` matches sits in, resolved, and
  // the policy its target asks for; none when there is no such link.
  std::optional<std::pair<GURL, NavigationPolicy>> FindLink(
      std::string_view selector) const;

  // Posts the document events (once), as when parsing and the scripts
  // that hold the document back are done. The load event waits for the
  // subresources that delay it.
  void PostDocumentEvents();

  // A subresource (a stylesheet, an image) that holds the load event back
  // started, or ended (loaded or failed).
  void DelayLoadEvent();
  void ResumeLoadEvent();
  // Whether the load event was dispatched (or is on its way).
  bool load_fired() const { return load_fired_; }
  // Run whenever nothing holds the load event back, before it fires: what
  // it starts with `DelayLoadEvent` holds the event back again.
  void set_before_load(base::RepeatingClosure look) {
    before_load_ = std::move(look);
  }
  // Child frame `index` loaded, or will not (crashed, its load ended
  // without a document): the load event no longer waits for it.
  void ReleaseChildLoad(size_t index);

  // The document's iframe elements in its child frames' order (an array
  // of the realm); needs the realm's context entered.
  v8::MaybeLocal<v8::Value> FrameElements() const;

  // Posts `task` to the delegate's thread; it runs only while this
  // document lives. For the test controls that act as the page.
  void PostToDelegate(base::OnceCallback<void(PageDocumentDelegate*)> task);

 private:
  PageDocument(v8::Isolate* isolate,
               const GURL& url,
               PageDocumentDelegate* delegate);

  bool Parse(std::string_view html, std::string* error);
  // Has the library report the links that join the document from now on.
  bool WatchHints(v8::Local<v8::Context> context);
  static void OnLinksConnected(const v8::FunctionCallbackInfo<v8::Value>& info);
  // Has the library report the iframes that join the document from now on.
  bool WatchFrames(v8::Local<v8::Context> context);
  static void OnFrameConnected(const v8::FunctionCallbackInfo<v8::Value>& info);
  // Tells the delegate of child frame `index` as it is described when the
  // task runs.
  void PostChildFrame(size_t index);
  // Has the library say when a change may have touched the title; the
  // title is read again in a task of its own, and the delegate told when
  // it changed once the document events are posted.
  bool WatchTitle(v8::Local<v8::Context> context);
  static void OnTitleTouched(const v8::FunctionCallbackInfo<v8::Value>& info);
  void CheckTitle();
  // Reads the document's title into `has_title_` and `title_`; true when
  // the text changed.
  bool ReadTitle();
  bool ReadFacts(const std::string& json);
  // Fires the DOM event `type` at the document, then runs `task`.
  void FireLoadEvent();
  void PostDomEvent(const char* type,
                    base::OnceCallback<void(PageDocumentDelegate*)> task);
  void FireDomEvent(const char* type,
                    base::OnceCallback<void(PageDocumentDelegate*)> task);
  void FireDomEventInContext(const char* type);
  void RunDelegateTask(base::OnceCallback<void(PageDocumentDelegate*)> task);

  THREAD_CHECKER(thread_checker_);
  v8::Isolate* const isolate_;  // Outlives the document.
  const GURL url_;
  PageDocumentDelegate* const delegate_;  // Outlives the document; nullable.
  std::shared_ptr<DocumentRealm> realm_;
  v8::Global<v8::Object> document_;
  v8::Global<v8::Object> window_;
  v8::Global<v8::Object> library_;
  // Holds this document for the library's hint and title callbacks, which
  // may outlive
  // it in a context another frame still reaches; emptied on destruction.
  v8::Global<v8::Object> hint_cell_;
  GURL base_url_;
  bool has_title_ = false;
  std::string title_;
  bool title_check_posted_ = false;
  std::string theme_color_text_;
  std::optional<uint32_t> theme_color_;
  std::vector<ChildFrame> child_frames_;
  // How many of them the delegate has been told of (or will be, by a task
  // already posted): a later `src` changes the description of the others.
  size_t child_frames_told_ = 0;
  std::vector<FaviconUrl> favicon_urls_;
  std::vector<Script> scripts_;
  bool events_posted_ = false;
  int load_delays_ = 0;
  bool load_waiting_ = false;
  bool load_fired_ = false;
  base::RepeatingClosure before_load_;
  bool looking_before_load_ = false;
  std::vector<NetworkHint> network_hints_;
  base::WeakPtrFactory<PageDocument> weak_factory_{this};
};

// Resolves `reference` against `base` as a page's links do; an invalid URL
// when it does not resolve.
GURL ResolvePageUrl(const GURL& base, std::string_view reference);

// Reads a CSS colour in hexadecimal (#rgb, #rgba, #rrggbb, #rrggbbaa) or
// rgb()/rgba() form as opaque ARGB; none for any other text.
std::optional<uint32_t> ParseThemeColor(std::string_view text);

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_PAGE_DOCUMENT_H_
