#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_WEB_CONTENTS_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_WEB_CONTENTS_H_

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/memory/weak_ptr.h"
#include "platform/base/observer_list.h"
#include "platform/base/supports_user_data.h"
#include "platform/base/time/time.h"
#include "platform/blink/public/common/frame/sandbox_flags.h"
#include "platform/blink/public/common/input/web_input_event.h"
#include "platform/content/public/browser/web_contents_observer.h"
#include "platform/content/public/common/draggable_region.h"
#include "platform/content/public/common/input/native_web_keyboard_event.h"
#include "platform/content/public/common/page_screen.h"
#include "platform/mojo/core/handle.h"
#include "platform/network/url/gurl.h"
#include "platform/ui/base/cursor/cursor.h"
#include "platform/ui/gfx/geometry/rect.h"
#include "platform/ui/gfx/geometry/size.h"

namespace content {

class BrowserContext;
class GuestDelegate;
class NavigationController;
class WebContentsDelegate;
class RenderFrameHost;
struct ContextMenuParams;
struct CreateNewWindowParams;
struct OpenURLParams;
struct RendererPreferences;

// One page with its frames and navigation history. Lives on the UI thread.
class WebContents : public base::SupportsUserData {
 public:
  WebContents(const WebContents&) = delete;
  WebContents& operator=(const WebContents&) = delete;
  ~WebContents() override;

  // Every live contents, oldest first.
  static std::vector<WebContents*> GetAllWebContents();

  struct CreateParams {
    explicit CreateParams(BrowserContext* browser_context)
        : browser_context(browser_context) {}
    // Not owned; outlives the contents.
    BrowserContext* browser_context;
    // What the engine asks about a guest contents; none for others.
    base::WeakPtr<GuestDelegate> guest_delegate;
    // The contents whose view the new one's view sits in; none for none.
    WebContents* context = nullptr;
    // The page that opens the new one cannot reach it.
    bool opener_suppressed = false;
    bool initially_hidden = false;
  };
  // A contents with a main frame and a navigation controller that loads
  // file: and data: URLs.
  static std::unique_ptr<WebContents> Create(const CreateParams& params);

  // The renderer settings of this contents, for the embedder to adjust
  // while the page's preferences are computed. Never null.
  virtual RendererPreferences* GetMutableRendererPrefs() = 0;
  // Hands changed renderer preferences to the renderer; counted for tests.
  void SyncRendererPrefs() {
    ++renderer_prefs_sync_count_;
    DidSyncRendererPrefs();
  }
  int renderer_prefs_sync_count() const { return renderer_prefs_sync_count_; }

  // The contents `frame` belongs to; null for none or null.
  static WebContents* FromRenderFrameHost(RenderFrameHost* frame);
  // Makes `frame` one of this contents' frames until it is detached or the
  // contents goes.
  void AttachFrame(RenderFrameHost* frame);
  void DetachFrame(RenderFrameHost* frame);

  base::WeakPtr<WebContents> GetWeakPtr() { return weak_factory_.GetWeakPtr(); }

  // Takes `inner` as a contents shown in `outer_frame`, one of this
  // contents' frames: this contents owns it from now on, and destroys it
  // when it goes itself. The inner contents keeps its renderer.
  void AttachInnerWebContents(std::unique_ptr<WebContents> inner,
                              RenderFrameHost* outer_frame,
                              bool is_full_page);
  // Hands an inner contents back (null when `inner` is not one).
  std::unique_ptr<WebContents> DetachInnerWebContents(WebContents* inner);
  // The contents this one is attached inside; null for none.
  WebContents* GetOuterWebContents() const { return outer_contents_.get(); }
  // The frame of the outer contents this one shows in; null for none.
  RenderFrameHost* GetOuterWebContentsFrame() const;
  std::vector<WebContents*> GetInnerWebContents() const;
  // The guest delegate the contents was made with; null for none.
  GuestDelegate* GetGuestDelegate() const { return guest_delegate_.get(); }
  void SetGuestDelegate(base::WeakPtr<GuestDelegate> delegate) {
    guest_delegate_ = std::move(delegate);
  }
  // Makes the view of the main frame's widget now, and shows it; both are
  // written to the platform journal.
  void CreateRenderWidgetHostView();
  void ShowRenderWidgetHostView();

  // The frame at the top of the page; null while it has none.
  virtual RenderFrameHost* GetPrimaryMainFrame() const { return nullptr; }
  // Null when the contents has none.
  virtual BrowserContext* GetBrowserContext() { return nullptr; }
  // True while the contents is being torn down.
  virtual bool IsBeingDestroyed() const { return false; }

  // Null for contents without history (test doubles).
  virtual NavigationController* GetController() { return nullptr; }
  virtual const GURL& GetLastCommittedURL() const;
  // The committed entry's title, else its URL's text (a file URL's file
  // name).
  virtual std::u16string GetTitle() const { return std::u16string(); }
  virtual bool IsLoading() const { return false; }
  // Whether the contents' sound is muted (false until set).
  bool IsAudioMuted() const { return audio_muted_; }
  void SetAudioMuted(bool muted) { audio_muted_ = muted; }
  // Whether the page plays sound now. Nothing here plays audio: the state
  // is what the test controls set.
  bool IsCurrentlyAudible() const { return audible_; }
  void SetCurrentlyAudibleForTesting(bool audible) { audible_ = audible; }
  // The exit code of the page's last renderer that ended unexpectedly.
  virtual int GetCrashedErrorCode() const { return 0; }
  // Whether the main frame's renderer ended unexpectedly and none has
  // replaced it yet.
  virtual bool IsCrashed() const { return false; }
  // Tells the page's frames again whether they are shown, after their
  // widgets' keep-visible flags changed.
  void RefreshFrameVisibility() { DidChangeVisibility(); }
  // Cancels the navigation in flight and stops loading.
  virtual void Stop() {}
  // The page media (viewport size, colour scheme) changed: the renderer
  // is told.
  virtual void OnPageMediaChanged() {}
  // What `GetPageScreen` answers changed.
  virtual void OnPageScreenChanged() {}
  // The zoom level the page's renderer was last told to show at.
  virtual double GetPageZoomLevel() const { return 0.0; }

  // What the renderer of `frame` reports of its document, in the engine's
  // order; ignored by contents without documents.
  virtual void OnDocumentTitle(RenderFrameHost* /*frame*/,
                               std::u16string /*title*/) {}
  virtual void OnDocumentContentLoaded(RenderFrameHost* /*frame*/) {}
  virtual void OnDocumentFavicons(RenderFrameHost* /*frame*/,
                                  const std::vector<FaviconURL>& /*icons*/) {}
  virtual void OnDocumentLoaded(RenderFrameHost* /*frame*/) {}
  // The document of `frame` met an iframe: it gets a frame of its own,
  // showing `srcdoc` when the iframe has one.
  virtual void OnDocumentChildFrame(
      RenderFrameHost* /*frame*/,
      const std::string& /*name*/,
      const GURL& /*url*/,
      const std::optional<std::string>& /*srcdoc*/ = std::nullopt,
      const std::optional<std::string>& /*sandbox*/ = std::nullopt) {}
  // The document of `frame` lost its `index`th iframe: that frame and its
  // subtree go.
  virtual void OnDocumentChildFrameRemoved(RenderFrameHost* /*frame*/,
                                           uint32_t /*index*/) {}
  // ... or gave it a new `srcdoc`: that frame shows it.
  virtual void OnDocumentChildFrameSrcdoc(RenderFrameHost* /*frame*/,
                                          uint32_t /*index*/,
                                          const std::string& /*srcdoc*/) {}
  // ... or a new sandbox attribute (none: it was removed), which applies
  // from that frame's next navigation.
  virtual void OnDocumentChildFrameSandbox(
      RenderFrameHost* /*frame*/,
      uint32_t /*index*/,
      const std::optional<std::string>& /*sandbox*/) {}
  // The main document's theme colour (ARGB); none without one.
  virtual void OnDocumentThemeColor(RenderFrameHost* /*frame*/,
                                    std::optional<uint32_t> /*argb*/) {}
  // The page's frame with `frame_tree_node_id` (its current host); null
  // when the page has no such frame.
  virtual RenderFrameHost* FindFrameByFrameTreeNodeId(
      int /*frame_tree_node_id*/) const {
    return nullptr;
  }
  // Every host of the page's frames: the current ones in tree order (parents
  // first), then the others.
  virtual std::vector<RenderFrameHost*> GetAllFrameHosts() const { return {}; }
  // The main document has a before-unload handler that answers `proceed`.
  virtual void OnDocumentBeforeUnload(RenderFrameHost* /*frame*/,
                                      bool /*proceed*/) {}
  // Whether closing must ask the page's before-unload handler first.
  virtual bool NeedToFireBeforeUnloadOrUnloadEvents() { return false; }
  // Asks the handler in a later task: the delegate closes the contents when
  // it agrees, observers hear of a refusal.
  virtual void DispatchBeforeUnload() {}
  // Not owned; must outlive the contents or be reset first. May be null.
  void SetDelegate(WebContentsDelegate* delegate) { delegate_ = delegate; }
  WebContentsDelegate* GetDelegate() const { return delegate_; }
  // The accessibility mode flags of this page alone.
  uint64_t GetAccessibilityMode() const { return accessibility_mode_; }
  void SetAccessibilityMode(uint64_t mode) { accessibility_mode_ = mode; }
  // The renderer of `frame` reports the page's draggable areas; they go to
  // the delegate.
  void OnDraggableRegions(RenderFrameHost* frame,
                          const std::vector<DraggableRegion>& regions);

  // Sent instead of the default user agent while not empty.
  void SetUserAgentOverride(const std::string& user_agent) {
    user_agent_override_ = user_agent;
  }
  const std::string& GetUserAgentOverride() const {
    return user_agent_override_;
  }

  // The page in `frame` follows a link to `url`.
  virtual void NavigateFromPage(RenderFrameHost* /*frame*/,
                                const GURL& /*url*/) {}
  // What a page's own navigation brings besides its URL.
  struct PageNavigationParams {
    // "GET" or "POST"; a POST carries `body` of `content_type`.
    std::string method = "GET";
    std::string body;
    std::string content_type;
    bool replace_current_entry = false;
    // The page's beforeunload answer, when it was asked.
    std::optional<bool> before_unload;
    // The referrer policy the page asked for (a token); empty: the
    // document's own.
    std::string referrer_policy;
  };
  // The page in `frame` navigates itself (a link, a location change, a
  // form): the navigation road decides, as for any page-started one.
  virtual void NavigateFromPage(RenderFrameHost* /*frame*/,
                                const GURL& /*url*/,
                                const PageNavigationParams& /*params*/) {}
  // The page in `frame` asks to download `url` (a link with a download
  // attribute, suggesting a name); only http and https URLs are
  // downloaded.
  virtual void DownloadFromPage(RenderFrameHost* /*frame*/,
                                const GURL& /*url*/,
                                const std::string& /*suggested_name*/) {}
  // The page in `frame` moved inside its document to `url` (a fragment,
  // pushState, replaceState); `state` is the entry's serialised state.
  virtual void OnDocumentSameDocumentNavigation(RenderFrameHost* /*frame*/,
                                                const GURL& /*url*/,
                                                bool /*replace_current_entry*/,
                                                const std::string& /*state*/) {}
  // The page asks to move `offset` entries through the history; 0 reloads.
  virtual void OnDocumentHistoryTraversal(RenderFrameHost* /*frame*/,
                                          int /*offset*/) {}
  // The document gained its first beforeunload listener or lost its last.
  virtual void OnDocumentBeforeUnloadListeners(RenderFrameHost* /*frame*/,
                                               bool /*has_listeners*/) {}
  // The document's listeners answered a dispatched beforeunload.
  virtual void OnDocumentBeforeUnloadAnswer(RenderFrameHost* /*frame*/,
                                            bool /*proceed*/) {}

  // What the page asks, as its renderer reports it. A window: the browser
  // client may refuse it, then the delegate is asked, told and handed the
  // new contents, which then loads the target URL. Answers the new
  // contents while it lives, else null.
  WebContents* OpenWindowFromPage(RenderFrameHost* opener,
                                  const CreateNewWindowParams& params);
  // A page's open of a window by a name one of its windows has (see
  // `FindRelatedWindowNamed`): that window loads the target URL instead
  // and is answered; null when no window has the name.
  WebContents* NavigateNamedWindowFromPage(RenderFrameHost* opener,
                                           const CreateNewWindowParams& params);
  // The frame that opened this contents' page (its frame tree node id),
  // whether that page's scripts may reach this one, and whether a page
  // opened it at all (so that its scripts may close it).
  void SetOpenedByPage(int opener_frame_id, bool opener_access) {
    opened_by_page_ = true;
    opener_frame_id_ = opener_access ? opener_frame_id : 0;
  }
  bool opened_by_page() const { return opened_by_page_; }
  // A page's script posts a message to a window it reached (`target`: 0
  // its own, -1 - i its i-th iframe, else a frame tree node id), closes
  // one (0: its own), or is about to commit a document that must know the
  // ids of the windows around it. The message ports the message transfers
  // go with it to the receiving frame, or close with it.
  virtual void PostWindowMessageFromPage(
      RenderFrameHost* /*frame*/,
      int32_t /*target*/,
      const std::string& /*target_origin*/,
      const std::string& /*data*/,
      std::vector<mojo::ScopedMessagePipeHandle> /*ports*/) {}
  virtual void CloseWindowFromPage(RenderFrameHost* /*frame*/,
                                   int32_t /*target*/) {}
  // A page's script navigates a window of another renderer (`target` as
  // above; a form's POST with its body): only a window of the page's
  // origin, an ancestor of its frame or one inside it, and only once that
  // window's beforeunload let it go.
  // A script of the frame focused a window (as
  // `mojom::FrameDocumentEvent::kFocusWindow` names them).
  virtual void FocusWindowFromPage(RenderFrameHost* /*frame*/,
                                   int32_t /*target*/) {}
  // The frame's document put its focus on its `index`th iframe, whose
  // frame is in another renderer; `mode` as
  // `mojom::FrameDocumentEvent::kFocusChildFrame` says.
  virtual void FocusChildFrameFromPage(RenderFrameHost* /*frame*/,
                                       uint32_t /*index*/,
                                       const std::string& /*mode*/) {}
  // The frame's document told that the focus of its frame tree is in it.
  virtual void OnFocusedFrameReported(RenderFrameHost* frame) {
    SetFocusedFrame(frame);
  }
  virtual void NavigateWindowFromPage(RenderFrameHost* /*frame*/,
                                      int32_t /*target*/,
                                      const GURL& /*url*/,
                                      const PageNavigationParams& /*params*/) {}
  int opener_frame_id() const { return opener_frame_id_; }
  // The name a page gave the window it opened: the opened page starts with
  // it as its `window.name`, and a later open of that name reuses it.
  const std::string& main_frame_name() const { return main_frame_name_; }
  // The flags a sandboxed page's window gives the documents of the window
  // it opened (none unless its opener was sandboxed).
  blink::WebSandboxFlags opened_sandbox_flags() const {
    return opened_sandbox_flags_;
  }
  // A window of this one's (its opener, or one it opened) whose page has
  // that name; null when none.
  // Moves the page's top frame, which has shown nothing yet, into the
  // renderer process of `opener`; false when it stays where it is.
  virtual bool JoinOpenerProcess(RenderFrameHost* /*opener*/) { return false; }
  // Starts the page's window session as a copy of `opener`'s now.
  virtual void CopySessionStorageOf(WebContents* /*opener*/) {}
  virtual WebContents* FindRelatedWindowNamed(const std::string& /*name*/) {
    return nullptr;
  }
  // A URL with a disposition: the delegate decides where it loads.
  void OpenURLFromPage(const OpenURLParams& params);
  // The main document's theme colour changed (none without one).
  void OnThemeColor(std::optional<uint32_t> argb);
  std::optional<uint32_t> GetThemeColor() const { return theme_color_; }
  // The MIME type of the main frame's committed document; "text/html"
  // before the first.
  const std::string& GetContentsMimeType() const { return mime_type_; }
  void set_contents_mime_type(const std::string& type) { mime_type_ = type; }
  // The colour the page paints behind its own (ARGB); none until set.
  // Observers hear of each change of the page's background colour.
  void SetPageBaseBackgroundColor(std::optional<uint32_t> argb);
  std::optional<uint32_t> GetPageBaseBackgroundColor() const {
    return page_base_background_color_;
  }
  // The page's background colour: its base colour, as the page's own
  // styles paint nothing here; none until set.
  std::optional<uint32_t> GetBackgroundColor() const {
    return page_base_background_color_;
  }
  void OnConsoleMessage(RenderFrameHost* frame,
                        int32_t level,
                        const std::u16string& message,
                        int32_t line,
                        const std::u16string& source);
  void EnterFullscreenFromPage(RenderFrameHost* frame);
  void ExitFullscreen();
  void RequestBoundsFromPage(const gfx::Rect& bounds);
  void OnMediaPlaying(bool playing);
  // The page's widget shows `cursor` now; observers hear of each change.
  void OnCursorChanged(const ui::Cursor& cursor);
  // Tab (Shift+Tab, `reverse`) left the main frame's page: the delegate
  // may take the focus.
  void OnTakeFocus(RenderFrameHost* frame, bool reverse);
  // The main frame's page answered the oldest key-down it was sent: the
  // delegate gets it, and the keys queued behind it, unless `prevented`.
  void OnKeyDownResult(RenderFrameHost* frame, bool prevented);
  // In preferred-size mode, the main frame's document's size changed: the
  // delegate hears it.
  void OnPreferredSize(RenderFrameHost* frame, const gfx::Size& size);
  void set_preferred_size_mode(bool on) { preferred_size_mode_ = on; }
  bool preferred_size_mode() const { return preferred_size_mode_; }
  // `event` reached the page's widget; observers hear of each.
  void OnInputEventForwarded(const blink::WebInputEvent& event);
  // The pointer is over a link to `url` (empty: no longer over one).
  void OnTargetUrl(const GURL& url);
  void OnZoomRequest(bool zoom_in);
  // The renderer answers again after a hang.
  void OnRendererResponsive();
  void OnFindReply(int request_id,
                   int number_of_matches,
                   const gfx::Rect& selection_rect,
                   int active_match_ordinal,
                   bool final_update);
  // Whether the embedder showed the menu.
  bool OnContextMenu(RenderFrameHost* frame, const ContextMenuParams& params);
  void RequestPointerLockFromPage(bool user_gesture,
                                  bool last_unlocked_by_target);
  void RequestKeyboardLockFromPage(bool escape_key_locked);
  // The embedder's answers: the engine's pointer-lock result (0 success),
  // whether the keyboard is locked; none before an answer.
  void GotResponseToPointerLockRequest(int32_t result) {
    pointer_lock_result_ = result;
  }
  void GotResponseToKeyboardLockRequest(bool allowed) {
    keyboard_lock_result_ = allowed;
  }
  std::optional<int32_t> pointer_lock_result() const {
    return pointer_lock_result_;
  }
  std::optional<bool> keyboard_lock_result() const {
    return keyboard_lock_result_;
  }
  // Input from the platform for the page: the delegate sees it first.
  // Whether the page got the key (and left it to the delegate unhandled).
  // With `page_answers`, the page was sent the key: the delegate gets it
  // once the page's answer shows it left it (keys after a key-down wait
  // behind it).
  bool ForwardKeyboardEvent(const input::NativeWebKeyboardEvent& event,
                            bool page_answers = false);
  // Whether the page got the mouse event.
  bool ForwardMouseEvent(const blink::WebMouseEvent& event);

  // When the contents was last made visible or given focus (its making
  // counts).
  base::Time GetLastActiveTime() const { return last_active_time_; }
  // What the embedder tells the page of its window.
  void WasShown();
  void WasHidden();
  bool IsVisible() const { return visible_; }
  // The frame of this contents that has the focus; null for none.
  RenderFrameHost* GetFocusedFrame() const;
  void SetFocusedFrame(RenderFrameHost* frame);
  // Gives the page input focus, or takes it away.
  void SetPageFocus(bool focused);
  // Focuses the page as a newly committed document of an active window.
  void SetInitialFocus() { SetPageFocus(true); }
  bool HasPageFocus() const { return page_focused_; }
  void DidChangeWindowActivation(bool active) { window_active_ = active; }
  bool IsWindowActive() const { return window_active_; }
  // The size of the page's viewport in its window, which its media
  // queries see; 800x600 until the window tells.
  void SetViewportSize(const gfx::Size& size);
  const gfx::Size& GetViewportSize() const { return viewport_size_; }
  // While set, the view size the page lays out at and its media queries
  // see, in place of the real one (device emulation).
  void SetEmulatedViewSize(std::optional<gfx::Size> size);
  gfx::Size GetPageMediaSize() const {
    return emulated_view_size_.value_or(viewport_size_);
  }
  // While emulating, the device pixels per CSS pixel the page is told of
  // (0 keeps the real ratio) and whether its screen is a phone's, whose
  // pointer is coarse and cannot hover.
  void SetEmulatedScreen(float device_scale_factor, bool mobile);
  float emulated_device_scale_factor() const {
    return emulated_device_scale_factor_;
  }
  bool emulates_mobile_screen() const { return emulates_mobile_screen_; }
  // The window that shows the page and the display it is on, as the
  // embedder tells them on each move, resize or display change; the
  // primary display until it does.
  void SetWindowScreen(const PageScreen& screen);
  // While emulating: the screen's size (empty keeps the real one), where
  // the view sits on it (none keeps the window's place) and the scale the
  // view is painted at.
  void SetEmulatedScreenGeometry(const gfx::Size& screen_size,
                                 std::optional<gfx::Point> view_position,
                                 float scale);
  // What the page's frames are told: the window's facts with the
  // emulation applied.
  PageScreen GetPageScreen() const;
  // Where the window's caption controls cover the page; empty for none.
  void UpdateWindowControlsOverlay(const gfx::Rect& rect) {
    controls_overlay_ = rect;
  }
  const gfx::Rect& GetWindowControlsOverlayRect() const {
    return controls_overlay_;
  }

 protected:
  // Observers in the order they began observing.
  base::ObserverList<WebContentsObserver>& observers() { return observers_; }
  // The inner contents go before the rest of their outer one.
  void DestroyInnerWebContents();
  // Tells every observer the contents is going; call first in the
  // subclass's destructor.
  void NotifyDestroyed();
  // After the page became visible or hidden, once the observers heard.
  virtual void DidChangeVisibility() {}
  // After the page's focus or its focused frame changed.
  virtual void DidChangeFocus() {}
  // After the preferences changed: the page's renderers hear of those they
  // follow while running (its image animation policy).
  virtual void DidSyncRendererPrefs() {}
  // Tab left the document of `frame`, not the main frame's.
  virtual void OnChildFrameTakeFocus(RenderFrameHost* /*frame*/,
                                     bool /*reverse*/) {}

  WebContents();

 private:
  friend class WebContentsObserver;

  base::ObserverList<WebContentsObserver> observers_;
  std::string user_agent_override_;
  WebContentsDelegate* delegate_ = nullptr;
  uint64_t accessibility_mode_ = 0;
  std::optional<uint32_t> theme_color_;
  bool preferred_size_mode_ = false;
  // Keys sent to `keys_frame_`'s page, oldest first, each key-down waiting
  // for its answer.
  std::deque<input::NativeWebKeyboardEvent> keys_awaiting_page_;
  RenderFrameHost* keys_frame_ = nullptr;
  std::string mime_type_ = "text/html";
  std::optional<uint32_t> page_base_background_color_;
  int renderer_prefs_sync_count_ = 0;
  bool opened_by_page_ = false;
  int opener_frame_id_ = 0;
  std::string main_frame_name_;
  blink::WebSandboxFlags opened_sandbox_flags_ = blink::WebSandboxFlags::kNone;
  bool visible_ = true;
  gfx::Size viewport_size_{800, 600};
  std::optional<gfx::Size> emulated_view_size_;
  float emulated_device_scale_factor_ = 0;
  bool emulates_mobile_screen_ = false;
  std::optional<PageScreen> window_screen_;
  gfx::Size emulated_screen_size_;
  std::optional<gfx::Point> emulated_view_position_;
  float emulated_scale_ = 1;
  bool audio_muted_ = false;
  bool audible_ = false;
  bool page_focused_ = false;
  base::Time last_active_time_ = base::Time::Now();
  std::optional<std::pair<int, int>> focused_frame_id_;
  bool window_active_ = false;
  gfx::Rect controls_overlay_;
  std::optional<int32_t> pointer_lock_result_;
  std::optional<bool> keyboard_lock_result_;
  base::WeakPtr<GuestDelegate> guest_delegate_;
  base::WeakPtr<WebContents> outer_contents_;
  std::pair<int, int> outer_frame_id_{-1, -1};
  std::vector<std::unique_ptr<WebContents>> inner_contents_;
  base::WeakPtrFactory<WebContents> weak_factory_{this};
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_WEB_CONTENTS_H_
