#ifndef PLATFORM_BLINK_RENDERER_WEB_LOCAL_FRAME_H_
#define PLATFORM_BLINK_RENDERER_WEB_LOCAL_FRAME_H_

#include <v8-context.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-persistent-handle.h>
#include <v8-value.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/memory/weak_ptr.h"
#include "platform/base/threading/thread_checker.h"
#include "platform/base/time/time.h"
#include "platform/blink/public/common/dom_storage/dom_storage_ipc.h"
#include "platform/blink/public/common/frame/sandbox_flags.h"
#include "platform/blink/public/common/indexed_db/indexed_db_ipc.h"
#include "platform/blink/public/common/notifications/notification_service_ipc.h"
#include "platform/blink/public/common/page/page_screen.h"
#include "platform/blink/public/web/web_content_settings_client.h"
#include "platform/blink/public/web/web_plugin_lookup_client.h"
#include "platform/blink/public/web/web_text_check_client.h"
#include "platform/blink/renderer/image_animations.h"
#include "platform/blink/renderer/inserted_sheets.h"
#include "platform/blink/renderer/page_document.h"
#include "platform/blink/renderer/script_timers.h"
#include "platform/blink/renderer/security_origin.h"
#include "platform/mojo/bindings/associated.h"
#include "platform/mojo/bindings/remote.h"
#include "platform/network/url/gurl.h"

namespace network {
struct ResourceRequest;
}  // namespace network

namespace blink {

class AnimationFrames;
class DedicatedWorkerRegistry;
class PageCookies;
class DocumentScriptRunner;
class DocumentRealm;
class DomWorld;
class PageFetch;
class URLLoaderFactoryBundle;
class PageFileChooser;
class PageLayout;
class PageFormFields;
class PageNavigation;
class PageNetworkHints;
class PageConsole;
class PageDialogs;
class PagePrintRequest;
class PageNotifications;
class PageDevices;
class PagePermissions;
class PageServiceWorkers;
class PageSharedWorkers;
class PageFileSystemAccess;
class PageBadge;
class PageWebUi;
class PageIndexedDB;
class PageStorage;
class RejectedPromises;
class PageWindows;
class PageSubresources;
class PageWebSockets;
class PageXmlHttpRequest;

// The engine's world ids: the page's own scripts run in the main world;
// embedders run theirs in isolated worlds of their own numbers.
inline constexpr int kMainWorldId = 0;

// What a context is to the engine.
enum class ScriptContextKind { kMainWorld = 0, kIsolatedWorld = 1 };

// What an embedder tells the engine of one of its isolated worlds.
struct WebIsolatedWorldInfo {
  GURL security_origin;
  std::string human_readable_name;
  std::string content_security_policy;
};

// What a frame tells its embedder. Context reports are re-entrant: a
// client may run script in another world from inside a creation report,
// and that world's creation is reported before the outer call returns.
class WebLocalFrameClient {
 public:
  virtual ~WebLocalFrameClient() = default;

  virtual void DidCreateScriptContext(v8::Local<v8::Context> /*context*/,
                                      int /*world_id*/) {}
  // Before the context is disposed; the context is still usable.
  virtual void WillReleaseScriptContext(v8::Local<v8::Context> /*context*/,
                                        int /*world_id*/) {}
  // A new document's window object is ready, before any of its scripts.
  virtual void DidClearWindowObject() {}
  // Before the document's first script runs.
  virtual void RunScriptsAtDocumentStart() {}
  // After DOMContentLoaded.
  virtual void RunScriptsAtDocumentEnd() {}
  // After the load event.
  virtual void RunScriptsAtDocumentIdle() {}
  virtual void DidAddConsoleMessage(ConsoleMessageLevel /*level*/,
                                    const std::string& /*message*/) {}
  // Binds the frame's notification interface to the browser; false when
  // the frame has no browser to ask.
  virtual bool BindNotificationService(
      mojo::AssociatedRemote<mojom::NotificationService>* /*remote*/) {
    return false;
  }
  // Binds the document's storage interface to the browser; false when the
  // frame has no browser to ask.
  virtual bool BindDomStorage(
      mojo::AssociatedRemote<mojom::DomStorage>* /*remote*/) {
    return false;
  }
  // Binds the document's IndexedDB interface to the browser; false when
  // the frame has no browser to ask.
  virtual bool BindIndexedDB(
      mojo::AssociatedRemote<mojom::IndexedDB>* /*remote*/) {
    return false;
  }
  // Hands `pipe` to the browser's binder of `name` for the frame; false
  // (the pipe closed) when the frame has no browser to ask.
  virtual bool BindBrowserInterface(const std::string& /*name*/,
                                    mojo::ScopedMessagePipeHandle /*pipe*/) {
    return false;
  }
};

// What the browser tells a frame of its page and of the machine.
struct PageState {
  PageState();
  PageState(const PageState&);
  PageState& operator=(const PageState&);
  ~PageState();
  bool hidden = false;
  bool online = true;
  // Empty until the browser says.
  std::string user_agent;
  // The accepted languages, most preferred first.
  std::vector<std::string> languages;
  // Frames per second of the page's display; 0 when the display does not
  // say.
  double refresh_rate = 0;
  // The frame's window is the page's focused window; the focus is in this
  // frame or below it. Unknown until the browser says.
  bool focused = false;
  bool focus_within = false;
  bool focus_known = false;
  ImageAnimationPolicy image_animation = ImageAnimationPolicy::kAnimate;
};

// A frame of a page in a renderer, script half: the frame's document (a
// `PageDocument` in the isolate's document realm), one window context per
// world made on demand (the main world's too), the page's scripts run in
// document order, and the window globals every context gets (the window
// and its interfaces, timers, console, frameElement). Each world sees the
// document through wrappers of its own (see `DomWorld`), stable within the
// world.
// Lives on its isolate's thread; owned by its render frame.
class WebLocalFrame : public PageDocumentDelegate {
 public:
  // `client` outlives the frame; `parent` (null for a main frame) outlives
  // it too.
  static std::unique_ptr<WebLocalFrame> Create(v8::Isolate* isolate,
                                               WebLocalFrameClient* client,
                                               WebLocalFrame* parent);
  // A sub-frame whose parent lives in another renderer: no parent here,
  // and no main frame either.
  static std::unique_ptr<WebLocalFrame> CreateWithRemoteParent(
      v8::Isolate* isolate,
      WebLocalFrameClient* client);
  WebLocalFrame(const WebLocalFrame&) = delete;
  WebLocalFrame& operator=(const WebLocalFrame&) = delete;
  // Releases every context (reported first).
  ~WebLocalFrame() override;

  // Commits a new document: releases the old document's contexts, parses
  // `html`, clears the window object and runs the page's scripts in the
  // engine's order (see `DocumentScriptRunner`), external ones loaded
  // through the subresource factories; the document events follow as
  // posted tasks once the last script ran. False (with `error` set) when
  // the document did not parse.
  bool LoadDocument(const GURL& url, std::string_view html, std::string* error);

  // Releases every context (reported first) and drops the document; the
  // frame stays usable for reports while it does.
  void Detach();

  // The factories the frame's subresources load through, from the next
  // document on; without any, every subresource fails to load.
  void SetSubresourceLoaderFactories(
      std::unique_ptr<URLLoaderFactoryBundle> factories);
  // The page's state from now on: the navigator's facts (a change of the
  // network state fires `online` or `offline`), and the animation frames,
  // which stop while the page is hidden.
  void SetPageState(const PageState& state);
  const PageState& page_state() const { return page_state_; }
  PageWebSockets* websockets() { return websockets_.get(); }
  URLLoaderFactoryBundle* subresource_loader_factories() const {
    return subresource_factories_.get();
  }
  // What the frame's media queries see (its viewport's size in view
  // pixels, whether the page is to use dark colours, the page's zoom
  // level, and an emulated screen's kind and device pixels per view pixel,
  // 0 for the real ones): kept for the frame's documents, and the current
  // one's query lists hear of a change.
  void SetPageMedia(int width,
                    int height,
                    bool dark,
                    double zoom_level,
                    bool mobile = false,
                    double device_scale_factor = 0);
  // The window that shows the page and its display: kept for the frame's
  // documents; the current one's `screen`, outer size and visual viewport
  // follow, its orientation hears a turn, and a resize step is due when
  // its visual viewport changed.
  void SetPageScreen(const PageScreen& screen);
  const PageScreen& page_screen() const { return page_screen_; }
  // The viewport the page media describe, in CSS pixels: the view's size
  // over the zoom factor.
  int media_width() const;
  int media_height() const;
  // The viewport in view pixels.
  int view_width() const { return media_width_; }
  int view_height() const { return media_height_; }
  // The loads of the current document's sheets and images; null before
  // its first.
  PageSubresources* subresources() const { return subresources_.get(); }
  // The layout the document's last paint made, kept for the next paint to
  // style again only what changed (see PageLayout::Lay); made on first use.
  PageLayout* paint_layout();
  PagePermissions* permissions() const { return permissions_.get(); }

  // The view's zoom level, kept on the local root for every frame under
  // it; 0 is the default.
  double zoom_level() const;
  void set_zoom_level(double level);

  // Who checks the text of this frame's editable fields, and who answers
  // for its words; neither owned, null for none.
  WebTextCheckClient* text_check_client() const { return text_check_client_; }
  void set_text_check_client(WebTextCheckClient* client) {
    text_check_client_ = client;
  }
  WebSpellCheckPanelHostClient* spell_check_client() const {
    return spell_check_client_;
  }
  void set_spell_check_client(WebSpellCheckPanelHostClient* client) {
    spell_check_client_ = client;
  }
  // The engine's own checker, used while no script's client is set.
  WebTextCheckClient* engine_text_check_client() const {
    return engine_text_check_client_;
  }
  void set_engine_text_check_client(WebTextCheckClient* client) {
    engine_text_check_client_ = client;
  }
  // The spelling marks of the last check of a focused field.
  const WebFieldSpellingMarks& spelling_marks() const {
    return spelling_marks_;
  }
  void set_spelling_marks(WebFieldSpellingMarks marks) {
    spelling_marks_ = std::move(marks);
  }
  base::WeakPtr<WebLocalFrame> GetWeakPtr() {
    return weak_factory_.GetWeakPtr();
  }

  // Who answers the content-settings questions; not owned, null for none.
  WebContentSettingsClient* content_settings_client() const {
    return content_settings_client_;
  }
  void set_content_settings_client(WebContentSettingsClient* client) {
    content_settings_client_ = client;
  }
  // Who says which plugin shows embedded content; not owned, null for
  // none (no element shows a plugin).
  WebPluginLookupClient* plugin_lookup_client() const {
    return plugin_lookup_client_;
  }
  void set_plugin_lookup_client(WebPluginLookupClient* client) {
    plugin_lookup_client_ = client;
  }
  // Set while the frame is being detached: no synchronous call to the
  // browser may be sent then.
  bool is_detaching() const { return detaching_; }

  // User activation: real input or a script run with the gesture flag
  // activates the frame and its ancestors in this renderer; the
  // transient activation lasts a few seconds.
  void NotifyUserActivation();
  bool HasTransientUserActivation() const;
  bool HasStickyUserActivation() const { return has_been_active_; }
  // The view's page-scale limits an embedder set; no pinch zoom acts on
  // them here.
  void set_page_scale_limits(float minimum, float maximum) {
    page_scale_limits_ = {minimum, maximum};
  }
  std::pair<float, float> page_scale_limits() const {
    return page_scale_limits_;
  }
  // The sheets an embedder inserted into the current document.
  InsertedSheets* inserted_sheets() { return &inserted_sheets_; }

  // The runner of the document's scripts; null without a document.
  DocumentScriptRunner* script_runner() const { return script_runner_.get(); }

  v8::Isolate* isolate() const { return isolate_; }
  WebLocalFrame* Parent() const { return parent_; }
  bool IsMainFrame() const { return parent_ == nullptr && !remote_parent_; }
  const GURL& GetDocumentUrl() const { return url_; }

  // A window opened by a page starts on an initial empty document, which
  // runs with its opener's origin: the engine's early-document state.
  // Loads it when the frame has had no document yet; no scripts run and
  // the browser hears no events of it.
  void LoadInitialEmptyDocument(const std::string& opener_origin);
  // The top frame of window `window`, which `opener` of this renderer just
  // opened (named `name`): its initial empty document of the opener's
  // origin, at once, before the browser has told it anything.
  void LoadOpenedWindowDocument(WebLocalFrame* opener,
                                int32_t window,
                                const std::string& name);
  // The browser said window `window`, which this frame opened, closed.
  void OpenedWindowClosed(int32_t window);
  bool IsOnInitialEmptyDocument() const { return on_initial_empty_document_; }
  // Whether the frame's window has an opener.
  bool HasOpener() const;
  // The origin the document runs with, serialized ("null" when opaque):
  // for an about: document its parent's or, in a window still on the
  // initial empty document or its about:blank, the opener's.
  std::string SecurityOriginText();
  // The opener's origin this frame's initial empty document inherited;
  // empty once a document of its own replaced it.
  const std::string& inherited_origin() const { return inherited_origin_; }
  // The URL an opened window's about:blank resolves relative URLs against:
  // its creator's document's.
  const GURL& creator_url() const { return creator_url_; }
  // What the document may not do, as the browser said with its commit
  // (for an initial empty document: its parent's with its iframe's
  // sandbox). The browser makes its own checks by the same flags.
  WebSandboxFlags sandbox_flags() const { return sandbox_flags_; }
  bool IsSandboxed(WebSandboxFlags flag) const {
    return blink::IsSandboxed(sandbox_flags_, flag);
  }
  void set_sandbox_flags(WebSandboxFlags flags) { sandbox_flags_ = flags; }
  // The serialized origin of the document's own URL, "null" when it is
  // sandboxed without allow-same-origin.
  std::string DocumentOriginText() const {
    return IsSandboxed(WebSandboxFlags::kOrigin) ? "null"
                                                 : SerializedOriginOf(url_);
  }
  // Whether the page's own scripts may run in the document: not in one
  // sandboxed without allow-scripts (the embedder's worlds still run).
  bool PageScriptsAllowed() const {
    return !IsSandboxed(WebSandboxFlags::kScripts);
  }
  // Whether the sandbox refuses what the page asks, telling its console
  // as browsers do: a window opened to `url`; a form's submission to
  // `url`; the dialog `name` ("alert()", "print()"...); a download.
  bool SandboxRefusesPopup(const GURL& url);
  bool SandboxRefusesForm(const GURL& url);
  bool SandboxRefusesModal(const std::string& name);
  bool SandboxRefusesDownload();
  // For a data document: the origin of the page that made it, as the
  // browser said with the commit (serialized; empty for none).
  const std::string& precursor_origin() const { return precursor_origin_; }
  // Through the client: see `WebLocalFrameClient::BindNotificationService`.
  bool BindNotificationService(
      mojo::AssociatedRemote<mojom::NotificationService>* remote) {
    return client_->BindNotificationService(remote);
  }
  // Through the client: see `WebLocalFrameClient::BindDomStorage`.
  bool BindDomStorage(mojo::AssociatedRemote<mojom::DomStorage>* remote) {
    return client_->BindDomStorage(remote);
  }
  // Through the client: see `WebLocalFrameClient::BindIndexedDB`.
  bool BindIndexedDB(mojo::AssociatedRemote<mojom::IndexedDB>* remote) {
    return client_->BindIndexedDB(remote);
  }
  // Through the client: see `WebLocalFrameClient::BindBrowserInterface`.
  bool BindBrowserInterface(const std::string& name,
                            mojo::ScopedMessagePipeHandle pipe) {
    return client_->BindBrowserInterface(name, std::move(pipe));
  }
  // Binds `remote` to the browser's `Interface` for this frame unless it is
  // bound already; false when the frame cannot ask.
  template <typename Interface>
  bool EnsureBrowserRemote(mojo::Remote<Interface>* remote) {
    if (remote->is_bound()) {
      return true;
    }
    mojo::PendingRemote<Interface> pending;
    mojo::PendingReceiver<Interface> receiver =
        pending.InitWithNewPipeAndPassReceiver();
    if (!BindBrowserInterface(Interface::Name_, receiver.PassPipe())) {
      return false;
    }
    remote->Bind(std::move(pending));
    return true;
  }
  PageDocument* document() const { return document_.get(); }
  // The frame's animation-frame and idle-callback records; never null.
  AnimationFrames* animation_frames() const { return animation_frames_.get(); }
  // The document's location, history and default actions.
  PageNavigation* navigation() const { return navigation_.get(); }
  PageFileChooser* file_chooser() const { return file_chooser_.get(); }
  // The frame's print helper (`print()`); never null.
  PagePrintRequest* print_request() const { return print_request_.get(); }
  PageFormFields* form_fields() const { return form_fields_.get(); }
  // The iframe element of this frame in its parent's document, in the
  // parent's main world; empty for a main frame or when the parent has no
  // such element. Needs a handle scope.
  v8::Local<v8::Value> FrameElementInParent();
  // The iframe element of child frame `index` in this frame's document, in
  // its main world; empty without one. Needs a handle scope.
  v8::Local<v8::Value> ChildFrameElement(size_t index);
  // The content size of child frame `index`'s iframe as this frame's
  // document lays it out; false without one.
  bool ChildFrameContentSize(size_t index, int* width, int* height);
  // Which iframe of the parent's document this frame is.
  void set_index_in_parent(int index) { index_in_parent_ = index; }
  int index_in_parent() const { return index_in_parent_; }
  // What the browser says of the next document before it commits (see
  // `InstallDocumentFacts`).
  void set_next_document_facts(std::string facts) {
    next_document_facts_ = std::move(facts);
  }
  // The place of a child frame whose iframe left the document.
  static constexpr int kRemovedFromParent = -1;
  // The windows the frame's scripts reach beyond their own.
  PageWindows* page_windows() const { return windows_.get(); }
  // A browser notice about them (`content::mojom::WindowNotice`).
  void OnWindowNotice(uint32_t notice,
                      int32_t window,
                      const std::string& origin,
                      const std::string& data);
  // A message posted to the frame's window with the ports it transfers.
  void OnWindowMessage(int32_t window,
                       const std::string& origin,
                       const std::string& data,
                       std::vector<MessagePortChannel> ports);
  // Hears every event of the frame's documents after the frame has; null
  // by default. Outlives the frame or is reset first.
  void set_document_observer(PageDocumentDelegate* observer) {
    document_observer_ = observer;
  }
  // Hears what the frame's initial empty document asks while it has no
  // observer yet (an opened window the browser has yet to adopt); null by
  // default. Outlives the frame or is reset first.
  void set_initial_document_delegate(PageDocumentDelegate* delegate) {
    initial_document_delegate_ = delegate;
  }

  // The main world's context, made (and reported) on first use; empty
  // without a document. Needs a handle scope.
  v8::Local<v8::Context> MainWorldScriptContext();
  // The context of `world_id`, made on demand; empty without a document.
  v8::Local<v8::Context> GetScriptContextFromWorldId(int world_id);
  // Whether the world's context was made for the current document.
  bool HasWorld(int world_id) const { return worlds_.count(world_id) > 0; }
  // The script contexts of the worlds made so far. Needs a handle scope.
  std::vector<v8::Local<v8::Context>> WorldContexts();
  // The referrer policy of the document's requests as a token: what its
  // page set, else its answer's header as the browser read it; empty for
  // the default one.
  const std::string& referrer_policy() const {
    return page_referrer_policy_.empty() ? header_referrer_policy_
                                         : page_referrer_policy_;
  }
  void DidSetReferrerPolicy(const std::string& token) override;
  // Gives `request` the document's URL as its referrer, under `asked` (a
  // token; empty or unknown: the document's policy). The browser's
  // factory keeps it to the document's origin whatever this says.
  void SetRequestReferrer(network::ResourceRequest* request,
                          std::string_view asked = {}) const;
  // Sends a BroadcastChannel message to the browser (see
  // `PageDocumentDelegate::BroadcastMessage`).
  void BroadcastMessage(const std::string& name, const std::string& data);
  // Sends a web-lock request to the browser (see
  // `PageDocumentDelegate::SendWebLock`); false without a browser.
  bool AskBrowserWebLock(uint32_t id, const std::vector<std::string>& items);
  // The dedicated workers the frame's documents started, and the
  // document's IndexedDB.
  DedicatedWorkerRegistry* dedicated_workers() const { return workers_.get(); }
  PageIndexedDB* indexed_db() { return indexed_db_.get(); }
  // Runs `source` in the main world and answers its value (empty when it
  // threw; the exception goes to the console).
  v8::Local<v8::Value> ExecuteScript(std::string_view source);
  v8::Local<v8::Value> ExecuteScriptInIsolatedWorld(int world_id,
                                                    std::string_view source);
  void SetIsolatedWorldInfo(int world_id, const WebIsolatedWorldInfo& info);
  // For every frame of the renderer that has none of its own for the world.
  static void SetIsolatedWorldInfoForProcess(int world_id,
                                             const WebIsolatedWorldInfo& info);
  // The frame's own info of the world, else the renderer's.
  const WebIsolatedWorldInfo* GetIsolatedWorldInfo(int world_id) const;

  // The frame and world of a context this engine made; null and -1 for
  // any other context.
  static WebLocalFrame* FrameForContext(v8::Local<v8::Context> context);
  static int WorldIdOfContext(v8::Local<v8::Context> context);
  static ScriptContextKind KindOfContext(v8::Local<v8::Context> context);

  // An exception no script caught, thrown in one of this frame's contexts
  // by code the embedder called (a Node.js callback): reported as the
  // page's own uncaught errors are.
  void ReportUncaughtException(v8::Local<v8::Context> context,
                               v8::Local<v8::Value> exception) {
    ReportException(context, exception);
  }

  // The `destination` world's own wrapper of the DOM element behind
  // `value`, a value of `source`'s world: the element itself for a main
  // world, else that world's wrapper of it. Empty when `value` is neither
  // an element of a frame's document nor a world's wrapper of one. Both
  // contexts are this engine's. Needs a handle scope.
  static v8::Local<v8::Object> WrapperInWorld(
      v8::Local<v8::Context> source,
      v8::Local<v8::Object> value,
      v8::Local<v8::Context> destination);

  // Embedder-data slots of the engine's contexts; slot 5 and above stay
  // for the embedder.
  static constexpr int kFrameSlot = 1;
  static constexpr int kWorldSlot = 2;
  static constexpr int kFirstEmbedderSlot = 5;

  // PageDocumentDelegate:
  void DidCreateChildFrame(const ChildFrame& frame) override;
  void DescribeChildFrameNow(int index, const ChildFrame& frame) override;
  bool LoadsChildFrames() const override { return true; }
  void DidChangeChildFrameSource(int index, const GURL& url) override;
  void DidRemoveChildFrame(int index) override;
  void DidChangeChildFrameSrcdoc(int index, const std::string& srcdoc) override;
  void DidChangeChildFrameSandbox(
      int index,
      const std::optional<std::string>& sandbox) override;
  void WillRemoveChildFrame(int index) override;
  void DidReceiveTitle(const std::string& title) override;
  void DidChangeThemeColor(std::optional<uint32_t> argb) override;
  void DidFinishDocumentLoad() override;
  void DidUpdateFaviconUrls(const std::vector<FaviconUrl>& icons) override;
  void DidFinishLoad() override;
  void DidAddNetworkHints(const std::vector<NetworkHint>& hints) override;
  void RequestNavigation(const GURL& url, NavigationPolicy policy) override;
  void RequestDownload(const GURL& url,
                       const std::string& suggested_name) override;
  void RequestOpenWindow(const GURL& url,
                         const std::string& frame_name,
                         const std::string& features) override;
  void RequestClose() override;
  int32_t OpenWindowFromScript(const GURL& url,
                               const std::string& frame_name,
                               const std::string& features) override;
  std::string DocumentCookie() override;
  void SetDocumentCookie(const std::string& line) override;
  void PostWindowMessage(int32_t target,
                         const std::string& target_origin,
                         const std::string& data,
                         std::vector<MessagePortChannel> ports) override;
  void CloseWindow(int32_t target) override;
  void FocusWindow(int32_t target) override;
  void NavigateWindow(int32_t target,
                      const PageNavigationRequest& request) override;
  void BeforeUnloadAnswered(bool proceed) override;
  void RequestPageNavigation(const PageNavigationRequest& request) override;
  void DidNavigateSameDocument(const GURL& url,
                               SameDocumentKind kind,
                               const std::string& state) override;
  void RequestHistoryTraversal(int offset) override;
  void DidChangeBeforeUnloadListeners(bool has_listeners) override;
  void EnterFullscreen() override;
  void DidChangeDedicatedWorker(int id,
                                bool started,
                                const GURL& url,
                                const std::string& name,
                                bool waiting) override;
  void AddConsoleMessage(ConsoleMessageLevel level,
                         const std::string& message,
                         int line,
                         const std::string& source) override;
  void DraggableRegionsChanged(
      const std::vector<DraggableRegion>& regions) override;

 private:
  friend class PageNotifications;     // Reports its handlers' exceptions.
  friend class PageMicrotasks;        // Reports its callbacks' exceptions.
  friend class PageStorage;           // Reports its handlers' exceptions.
  friend class PageWindows;           // Reports its handlers' exceptions.
  friend class PageIndexedDB;         // Keeps its state with the frame.
  friend class DocumentScriptRunner;  // Runs the document's scripts.
  friend class AnimationFrames;       // Finds its frame's records.
  friend class RejectedPromises;      // Finds its frame's records.

  struct World {
    World();
    World(World&&);
    ~World();
    v8::Global<v8::Context> context;
    std::unique_ptr<DomWorld> dom;
    std::unique_ptr<PageConsole> console;
  };

  WebLocalFrame(v8::Isolate* isolate,
                WebLocalFrameClient* client,
                WebLocalFrame* parent);

  v8::Local<v8::Context> EnsureWorld(int world_id);
  void InstallWindowGlobals(v8::Local<v8::Context> context, int world_id);
  // The document's origin and whether it is a secure context, as the
  // renderer's scheme registry makes them.
  void InstallOriginGlobals(v8::Local<v8::Context> context);
  // The parts of a load after the document is made: the window object
  // cleared, the page's media and visibility, the document-start scripts,
  // subresources and the page's scripts.
  // `replaced`: a new document in place of the frame's last one.
  void StartLoadedDocument(bool replaced = false);
  // The window's about:blank commit while on its initial empty document:
  // the document and its window stay, the early-document state ends.
  void CommitInitialEmptyDocument();
  void RunPageScripts();
  void OnPageScriptsDone();
  v8::Local<v8::Value> RunInContext(v8::Local<v8::Context> context,
                                    std::string_view source,
                                    const std::string& name);
  void ReleaseContexts();
  // Fires `error` at the window of `context`'s world, then, unless a
  // listener cancelled it, reports the exception to the console.
  void ReportException(v8::Local<v8::Context> context, v8::Local<v8::Value>);
  // Where the document's `performance.now()` clock starts, in milliseconds
  // of the monotonic clock; 0 without a document.
  double PerformanceOrigin();
  // Tells the document's navigator the page's state.
  void UpdateNavigator();

  // Gives the document the compiler of its handler attributes, which
  // makes their functions in the main world.
  void InstallHandlerCompiler();
  // Hands the document's window the page media.
  void ApplyPageMedia();
  // A frame of its parent's renderer takes its iframe's content size as
  // its viewport.
  void TakeFrameElementSize();
  void ApplyPageScreen();
  // Fires the document's pending resize events one frame from now, once
  // however many changes come before.
  void ScheduleResizeStep(bool due);
  void RunResizeStep();
  // Tells the document whether the page is hidden; with `notify`, a change
  // fires visibilitychange.
  void ApplyVisibility(bool notify);
  // Tells the document's window whether it has the focus; with `notify`,
  // a change fires focus or blur.
  void ApplyWindowFocus(bool notify);
  static void CompileHandler(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void Timer(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void ClearTimer(const v8::FunctionCallbackInfo<v8::Value>& info);

  THREAD_CHECKER(thread_checker_);
  v8::Isolate* const isolate_;
  WebLocalFrameClient* const client_;
  WebLocalFrame* const parent_;
  bool remote_parent_ = false;
  PageDocumentDelegate* document_observer_ = nullptr;
  PageDocumentDelegate* initial_document_delegate_ = nullptr;
  int index_in_parent_ = 0;
  std::string next_document_facts_;
  std::string header_referrer_policy_;
  std::string page_referrer_policy_;
  GURL url_;
  bool had_document_ = false;
  bool on_initial_empty_document_ = false;
  std::string inherited_origin_;
  GURL creator_url_;
  std::unique_ptr<PageDocument> document_;
  // Kept across documents, so that a navigation does not run the DOM
  // library again.
  std::shared_ptr<DocumentRealm> realm_;
  std::unique_ptr<URLLoaderFactoryBundle> subresource_factories_;
  std::unique_ptr<DocumentScriptRunner> script_runner_;
  // The document's stylesheets and images, loaded as it commits.
  std::unique_ptr<PageSubresources> subresources_;
  std::unique_ptr<PageLayout> paint_layout_;
  int media_width_ = 800;
  int media_height_ = 600;
  double zoom_level_ = 0;
  WebTextCheckClient* text_check_client_ = nullptr;
  WebSpellCheckPanelHostClient* spell_check_client_ = nullptr;
  WebTextCheckClient* engine_text_check_client_ = nullptr;
  WebFieldSpellingMarks spelling_marks_;
  WebContentSettingsClient* content_settings_client_ = nullptr;
  WebPluginLookupClient* plugin_lookup_client_ = nullptr;
  std::string precursor_origin_;
  WebSandboxFlags sandbox_flags_ = WebSandboxFlags::kNone;
  bool detaching_ = false;
  bool has_been_active_ = false;
  base::TimeTicks last_activation_;
  std::pair<float, float> page_scale_limits_{1.0f, 1.0f};
  InsertedSheets inserted_sheets_;
  bool media_dark_ = false;
  bool media_mobile_ = false;
  double media_device_scale_factor_ = 0;
  PageScreen page_screen_;
  bool resize_step_pending_ = false;
  std::map<int, World> worlds_;  // By world id; 0 once made.
  std::map<int, WebIsolatedWorldInfo> world_infos_;
  // Holds this frame for the document's handler compiler, which may
  // outlive it in the realm; emptied when the contexts go.
  v8::Global<v8::Object> compiler_cell_;
  // Set while an error event is being fired: an error listener that throws
  // is only logged.
  bool reporting_error_ = false;
  // The document's dedicated workers; ended with its contexts.
  std::unique_ptr<DedicatedWorkerRegistry> workers_;
  // The page's notifications; forgotten with the document's contexts.
  std::unique_ptr<PageNotifications> notifications_;
  // The page's permission-gated members; forgotten with the contexts.
  std::unique_ptr<PagePermissions> permissions_;
  std::unique_ptr<PageDevices> devices_;
  std::unique_ptr<PageServiceWorkers> service_workers_;
  std::unique_ptr<PageSharedWorkers> shared_workers_;
  std::unique_ptr<PageBadge> badge_;
  std::unique_ptr<PageWebUi> web_ui_;
  // The page's simple dialogs; forgotten with the document's contexts.
  std::unique_ptr<PageDialogs> dialogs_;
  std::unique_ptr<PagePrintRequest> print_request_;
  // The document's Web Storage; forgotten with the document's contexts.
  std::unique_ptr<PageStorage> storage_;
  // The windows beyond the frame's own; its ids outlive documents.
  std::unique_ptr<PageWindows> windows_;
  std::unique_ptr<PageIndexedDB> indexed_db_;
  // The page's fetches, requests and sockets; dropped with the
  // document's contexts.
  std::unique_ptr<PageFetch> fetch_;
  // The document's location and history; reset with its contexts.
  std::unique_ptr<PageNavigation> navigation_;
  // The document's `document.cookie`; reset with its contexts.
  std::unique_ptr<PageCookies> cookie_;
  std::unique_ptr<PageFileChooser> file_chooser_;
  std::unique_ptr<PageFormFields> form_fields_;
  std::unique_ptr<PageFileSystemAccess> file_system_access_;
  std::unique_ptr<PageXmlHttpRequest> xml_http_request_;
  std::unique_ptr<PageWebSockets> websockets_;
  // The documents' network hints, sent as each document commits.
  std::unique_ptr<PageNetworkHints> network_hints_;
  ScriptTimers timers_;
  // The document's animation frames and idle callbacks.
  std::unique_ptr<AnimationFrames> animation_frames_;
  // The document's promises rejected without a handler.
  std::unique_ptr<RejectedPromises> rejected_promises_;
  PageState page_state_;
  // The resize step outlives documents: a new one starts with none due.
  base::WeakPtrFactory<WebLocalFrame> resize_step_factory_{this};
  base::WeakPtrFactory<WebLocalFrame> weak_factory_{this};
};

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_WEB_LOCAL_FRAME_H_
