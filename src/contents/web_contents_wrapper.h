#ifndef SRC_CONTENTS_WEB_CONTENTS_WRAPPER_H_
#define SRC_CONTENTS_WEB_CONTENTS_WRAPPER_H_

#include <v8-context.h>
#include <v8-function.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-persistent-handle.h>
#include <v8-template.h>

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/base/observer_list.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/base/values.h"
#include "platform/blink/public/common/input/web_input_event.h"
#include "platform/content/public/browser/eye_dropper.h"
#include "platform/content/public/browser/web_contents_delegate.h"
#include "platform/content/public/browser/web_contents_observer.h"
#include "platform/gin/wrapper_info.h"
#include "platform/mojo/bindings/remote.h"
#include "platform/network/url/gurl.h"
#include "platform/skia/sk_color.h"
#include "platform/skia/sk_region.h"
#include "platform/ui/gfx/geometry/rect.h"
#include "src/bridge/wrapped_object_base.h"
#include "src/common/mojom/main_to_renderer_ipc.h"
#include "src/contents/exclusive_access_manager.h"
#include "src/contents/frame_capture_subscription.h"
#include "src/contents/offscreen_render_view.h"
#include "src/contents/window_relay.h"
#include "src/devtools/devtools_front_end_host.h"

namespace gin {
class Arguments;
}

namespace base {
class FilePath;
}

namespace content {
class NavigationController;
class NavigationHandle;
class WebContents;
}  // namespace content

namespace vireo {

class FrontEndWorkspace;
class OffscreenPopupProxy;
class GuestAttachDelegate;
class ScriptDictionary;
class WindowRelay;

// Told of a web contents' page title before scripts are, and of what the
// page asks of the window that shows it.
class WebContentsWrapperObserver {
 public:
  virtual void OnPageTitleUpdated(const std::u16string& /*title*/,
                                  bool /*explicit_set*/) {}
  // The page asked for new window bounds and no listener prevented it.
  virtual void OnBoundsRequested(const gfx::Rect& /*bounds*/) {}
  // The user pressed a mouse button in the page.
  virtual void OnPageMouseDown() {}

 protected:
  virtual ~WebContentsWrapperObserver() = default;
};

// The script object of one engine web contents: at most one per contents,
// found through a link the contents keeps as user data. It turns the
// engine's loading callbacks into events and loads URLs for scripts. Lives
// on the UI thread.
class WebContentsWrapper : public WrappedObjectBase,
                           public content::WebContentsObserver,
                           public content::WebContentsDelegate,
                           public ExclusiveAccessContext,
                           public ThrottlingSource,
                           public DevToolsFrontEndHost::Delegate {
 public:
  static gin::WrapperInfo kWrapperInfo;

  // What a contents is; the values are part of the script interface.
  enum class Kind : int32_t {
    kBackgroundPage = 0,
    kWindow = 1,
    kPageView = 2,
    kExisting = 3,
    kGuest = 4,
    kOffscreen = 5,
  };

  using Created = std::pair<v8::Local<v8::Object>, WebContentsWrapper*>;

  // The wrapper attached to `web_contents`, or null (also for null).
  static WebContentsWrapper* FindFor(content::WebContents* web_contents);

  // The host's further requests of the contents' script object, each
  // through the wrapper of `contents`; nothing happens without one.
  // A prompt of `kind` for `frame`, answered once with the value the
  // script gives.
  static void RequestHostPrompt(content::WebContents* contents,
                                content::RenderFrameHost* frame,
                                int kind,
                                const std::string& default_text,
                                const std::vector<std::string>& choices,
                                base::OnceCallback<void(base::Value)> answer);
  // Whether a listener prevented the request (the text is empty).
  static void AskBeforeHostRequest(
      content::WebContents* contents,
      base::OnceCallback<void(bool prevented, const std::string& text)> done);
  static void NotifyProgress(content::WebContents* contents, double percentage);
  // Reuses the attached wrapper or makes one; both members null when no
  // script object could be made.
  static Created GetOrCreateFor(v8::Isolate* isolate,
                                content::WebContents* web_contents);
  // Emits `name` with a fresh event object, then `values` (made by the
  // caller in the current context); whether a listener prevented it. The
  // wrapper may be gone afterwards.
  bool EmitWithArgs(std::string_view name,
                    std::span<const v8::Local<v8::Value>> values);
  // The same with `event_value` as the event object's `event_key`.
  bool EmitWithArgs(std::string_view name,
                    std::span<const v8::Local<v8::Value>> values,
                    std::string_view event_key,
                    v8::Local<v8::Value> event_value);
  // The login event of one of the page's loads, after a fresh event
  // object; whether a listener prevented it.
  bool EmitLoginEvent(v8::Local<v8::Value> details,
                      v8::Local<v8::Value> auth_info,
                      v8::Local<v8::Value> answer);
  // A new engine contents in the default browser context with its own web
  // preferences read from `web_preferences`, owned by its wrapper until
  // `Destroy`; both members null on failure.
  // A guest needs a live `embedder`; without one it becomes a window.
  static Created CreateWithNewContents(v8::Isolate* isolate,
                                       const ScriptDictionary& web_preferences,
                                       Kind kind = Kind::kWindow,
                                       WebContentsWrapper* embedder = nullptr);
  // Wraps a contents the engine made for a page's window; owns it.
  static Created CreateForNewContents(
      v8::Isolate* isolate,
      std::unique_ptr<content::WebContents> web_contents,
      Kind kind);
  // Finds the window a script object stands for, or none; set once by the
  // window module, since windows sit above contents.
  using WindowLookup =
      base::RepeatingCallback<base::WeakPtr<WindowRelay>(v8::Isolate*,
                                                         v8::Local<v8::Value>)>;
  static void SetWindowLookup(WindowLookup lookup);
  // Lets the navigation throttle emit on the wrappers; once at start-up.
  static void InstallNavigationEventEmitter();

  // The script class's constructor function in `context`, its template
  // made once per isolate.
  static v8::Local<v8::Function> GetConstructor(v8::Isolate* isolate,
                                                v8::Local<v8::Context> context);
  // The class's prototype, in binding order (web_contents_surface.cc).
  static void FillPrototypeTemplate(v8::Isolate* isolate,
                                    v8::Local<v8::ObjectTemplate> prototype);
  // The live wrapper with `id`; null for none.
  static WebContentsWrapper* FromId(int32_t id);

  WebContentsWrapper(const WebContentsWrapper&) = delete;
  WebContentsWrapper& operator=(const WebContentsWrapper&) = delete;
  // Detaches from the contents; the script object reads as destroyed.
  ~WebContentsWrapper() override;

  // Not owned; null once the contents is gone.
  content::WebContents* web_contents() const { return web_contents_; }
  // Unique in the process for the wrapper's lifetime.
  int32_t id() const { return id_; }
  Kind kind() const { return kind_; }
  // Offscreen pages and guests of offscreen pages.
  bool IsOffscreenType() const {
    return kind_ == Kind::kOffscreen ||
           (kind_ == Kind::kGuest && offscreen_view_);
  }
  // Lays a page popup's proxy over this offscreen contents' frames.
  void AttachOffscreenPopup(OffscreenPopupProxy* proxy);
  // The colour the page paints behind its own; none gives the kind's
  // default (transparent for a page view, opaque white otherwise).
  void SetBackgroundColor(std::optional<SkColor> color);
  // A new frame, or the main frame of a contents a page opened, takes the
  // page's background colour and background-throttling preference into
  // its widget, and its frame object binds to it again.
  void SetUpFrame(content::RenderFrameHost* frame);
  // The contents a guest is embedded in; null for other kinds or once it
  // is gone.
  WebContentsWrapper* embedder() const { return embedder_.get(); }
  // A guest's link to its embedder; null for other kinds.
  GuestAttachDelegate* guest_attach_delegate() const {
    return guest_attach_delegate_.get();
  }
  // A zoom change the browser forwards to this contents.
  void ForwardZoom(double level);
  // A renderer laid out `frame`'s first document: heard only of the
  // contents' main frame.
  void EmitIfMainFrame(content::RenderFrameHost* frame);
  bool IsHtmlFullScreen() const { return html_full_screen_; }
  // Enters or leaves HTML full screen, the owner window with it when there
  // is one; the embedder follows, and guests leave with their embedder.
  void SetHtmlFullScreen(bool enter);
  // Owns the contents and the view that shows it; null for adopted
  // contents.
  DevToolsFrontEndHost* front_end_host() const { return front_end_host_.get(); }
  base::WeakPtr<WebContentsWrapper> GetWeakPtr() {
    return weak_factory_.GetWeakPtr();
  }

  // The web preferences of the next window a page opens, used once.
  void SetPendingChildWindowPreferences(const ScriptDictionary& preferences);

  // Loads `url` with the script's load options, or emits the load-failure
  // event.
  void LoadUrl(const GURL& url, const ScriptDictionary& options);
  // Emits the navigation event `name` for `navigation`; whether a listener
  // prevented it.
  bool EmitNavigationEvent(std::string_view name,
                           content::NavigationHandle* navigation);
  // The load-failure event with (code, short name, URL, main frame).
  void EmitLoadFailure(int error_code, const std::string& url);
  // The page's draggable region; null before the page declared one, and
  // while draggable regions are suppressed.
  const SkRegion* GetDragRegion() const;

  // Deletes an owned engine contents, whose observers hear it is destroyed,
  // and this wrapper in a later task. Inside one of this wrapper's own
  // emissions the whole of it is posted.
  void Destroy();
  // Closes the page as its window's close does: asks its before-unload
  // handler when it has one, else destroys it in a later task.
  void ClosePage();
  // The window that shows the page, not owned; the caller clears it before
  // the window goes. The page is one of the window's throttling sources
  // while it is shown there.
  void AttachToHostWindow(base::WeakPtr<WindowRelay> window);
  // ThrottlingSource: the page's `backgroundThrottling` preference.
  bool AllowsThrottling() const override { return background_throttling_; }
  WindowRelay* owner_window() const { return owner_window_.get(); }
  // Whether a window shows the page's view: an offscreen page in none
  // paints at no size.
  void SetOffscreenViewInWindow(bool in_window);
  // Whether a frame token was ever taken (a guest then goes with its
  // embedder's page).
  bool attached() const { return attached_; }

  void AddObserver(WebContentsWrapperObserver* observer);
  void RemoveObserver(WebContentsWrapperObserver* observer);

  // WrappedObjectBase:
  gin::ObjectTemplateBuilder MakeTemplateBuilder(v8::Isolate* isolate) override;
  const char* GetTypeName() override;

  // content::WebContentsObserver:
  void DidStartLoading() override;
  void DidStartNavigation(content::NavigationHandle* navigation) override;
  void DidRedirectNavigation(content::NavigationHandle* navigation) override;
  void ReadyToCommitNavigation(content::NavigationHandle* navigation) override;
  void NavigationEntryCommitted(
      const content::LoadCommittedDetails& details) override;
  void DidFinishNavigation(content::NavigationHandle* navigation) override;
  void TitleWasSet(content::NavigationEntry* entry) override;
  void DOMContentLoaded(content::RenderFrameHost* frame) override;
  void DidUpdateFaviconUrl(
      content::RenderFrameHost* frame,
      const std::vector<content::FaviconURL>& candidates) override;
  void DidFinishLoad(content::RenderFrameHost* frame, const GURL& url) override;
  void DidFailLoad(content::RenderFrameHost* frame,
                   const GURL& url,
                   int error_code) override;
  void DidStopLoading() override;
  void PrimaryMainFrameRenderProcessGone(
      content::TerminationStatus status) override;
  void RenderFrameCreated(content::RenderFrameHost* frame) override;
  void OnBackgroundColorChanged() override;
  // The cursor event (web_contents_requests.cc).
  void DidChangeCursor(const ui::Cursor& cursor) override;
  void DidForwardInputEvent(const blink::WebInputEvent& event) override;
  // WebContentsDelegate: focus leaving the page by Tab, then the
  // preferred-size event.
  bool TakeFocus(content::WebContents* source, bool reverse) override;
  void ActivateContents(content::WebContents* contents) override;
  void UpdatePreferredSize(content::WebContents* source,
                           const gfx::Size& size) override;
  void RenderFrameDeleted(content::RenderFrameHost* frame) override;
  void RenderFrameHostChanged(content::RenderFrameHost* old_frame,
                              content::RenderFrameHost* new_frame) override;
  void FrameDeleted(int frame_tree_node_id) override;
  void RenderViewDeleted(int render_process_id, bool is_current) override;
  void DidChangeThemeColor() override;
  void OnDidAddMessageToConsole(content::RenderFrameHost* frame,
                                int32_t level,
                                const std::u16string& message,
                                int32_t line,
                                const std::u16string& source) override;
  void MediaStartedPlaying() override;
  void MediaStoppedPlaying() override;
  void OnWebContentsFocused() override;
  void OnWebContentsLostFocus() override;
  void WebContentsDestroyed() override;

  // content::WebContentsDelegate:
  void DraggableRegionsChanged(
      const std::vector<content::DraggableRegion>& regions,
      content::WebContents* contents) override;
  void CloseContents(content::WebContents* contents) override;
  void BeforeUnloadFired(content::WebContents* source,
                         bool proceed,
                         bool* proceed_to_unload) override;
  bool IsWebContentsCreationOverridden(
      content::RenderFrameHost* opener,
      const content::CreateNewWindowParams& params) override;
  void WebContentsCreated(content::WebContents* source,
                          int opener_process_id,
                          int opener_frame_id,
                          const content::CreateNewWindowParams& params,
                          content::WebContents* new_contents) override;
  content::WebContents* AddNewContents(
      content::WebContents* source,
      std::unique_ptr<content::WebContents> new_contents,
      const GURL& target_url,
      int32_t disposition,
      const gfx::Rect& bounds,
      bool user_gesture,
      bool* was_blocked) override;
  content::WebContents* OpenURLFromTab(
      content::WebContents* source,
      const content::OpenURLParams& params) override;
  content::KeyboardEventProcessingResult PreHandleKeyboardEvent(
      content::WebContents* source,
      const input::NativeWebKeyboardEvent& event) override;
  bool HandleKeyboardEvent(content::WebContents* source,
                           const input::NativeWebKeyboardEvent& event) override;
  bool PreHandleMouseEvent(content::WebContents* source,
                           const blink::WebMouseEvent& event) override;
  void ContentsZoomChange(bool zoom_in) override;
  void FindReply(content::WebContents* source,
                 int request_id,
                 int number_of_matches,
                 const gfx::Rect& selection_rect,
                 int active_match_ordinal,
                 bool final_update) override;
  bool HandleContextMenu(content::RenderFrameHost* frame,
                         const content::ContextMenuParams& params) override;
  void RequestPointerLock(content::WebContents* contents,
                          bool user_gesture,
                          bool last_unlocked_by_target) override;
  void RequestKeyboardLock(content::WebContents* contents,
                           bool escape_key_locked) override;
  void SetContentsBounds(content::WebContents* source,
                         const gfx::Rect& bounds) override;
  void UpdateTargetURL(content::WebContents* source, const GURL& url) override;
  void ContentsMouseDown(content::WebContents* source) override;
  void RendererResponsive(content::WebContents* source) override;
  void EnterFullscreenModeForTab(content::RenderFrameHost* requesting) override;
  void ExitFullscreenModeForTab(content::WebContents* contents) override;
  bool IsFullscreenForTabOrPending(
      const content::WebContents* contents) override;
  void RequestMediaAccessPermission(
      content::WebContents* contents,
      const content::MediaStreamRequest& request,
      content::MediaResponseCallback callback) override;
  bool CheckMediaAccessPermission(content::RenderFrameHost* frame,
                                  const GURL& origin,
                                  int32_t type) override;
  content::JavaScriptDialogManager* GetJavaScriptDialogManager(
      content::WebContents* source) override;
  std::unique_ptr<content::BluetoothChooser> RunBluetoothChooser(
      content::RenderFrameHost* frame,
      content::BluetoothChooser::EventHandler event_handler) override;

  // Makes the chooser of a page's Bluetooth request, which sits in a module
  // folder; without one the request ends at once.
  using BluetoothChooserFactory =
      std::unique_ptr<content::BluetoothChooser> (*)(
          WebContentsWrapper* wrapper,
          content::BluetoothChooser::EventHandler event_handler);
  static void SetBluetoothChooserFactory(BluetoothChooserFactory factory);

  // The page's file choosers and folder listings, run by a
  // `FileChooserHelper` each.
  void RunFileChooser(content::RenderFrameHost* frame,
                      scoped_refptr<content::FileSelectListener> listener,
                      const content::FileChooserParams& params) override {
    StartPageFileChooser(frame, std::move(listener), params);
  }
  void EnumerateDirectory(content::WebContents* contents,
                          scoped_refptr<content::FileSelectListener> listener,
                          const base::FilePath& path) override {
    StartDirectoryListing(contents, std::move(listener), path);
  }
  void StartPageFileChooser(content::RenderFrameHost* frame,
                            scoped_refptr<content::FileSelectListener> listener,
                            const content::FileChooserParams& params);
  void StartDirectoryListing(
      content::WebContents* contents,
      scoped_refptr<content::FileSelectListener> listener,
      const base::FilePath& path);

  // ExclusiveAccessContext:
  bool IsFullscreen() const override;
  content::WebContents* GetActiveWebContents() override;

 private:
  WebContentsWrapper(v8::Isolate* isolate,
                     content::WebContents* web_contents,
                     Kind kind);

  // Takes the contents into a front-end host and attaches the page's
  // helpers; for the kinds the wrapper makes or adopts from pages.
  void TakeContents(std::unique_ptr<content::WebContents> contents);
  // Deletes the owned engine contents, if any.
  void DestroyContents();
  // Takes the contents out of the module's lookups and marks its script
  // object destroyed, so that its methods refuse from now on.
  void DetachScriptObject();

  // Emits `name` with a fresh event object through `emit` (one of the
  // event-argument emitters, given isolate, receiver, name and event);
  // whether a listener prevented it. The wrapper may be gone afterwards:
  // check a weak pointer before touching it.
  template <typename EmitFunction>
  bool EmitWith(std::string_view name, EmitFunction emit);
  // The same with plain arguments.
  template <typename... Args>
  bool Emit(std::string_view name, const Args&... args);
  void ChangeHtmlFullScreen(bool enter);
  void OnFullscreenPermission(bool granted);
  // The three navigation hooks: loads are refused while they emit.
  void EmitGuardedNavigationEvent(std::string_view name,
                                  content::NavigationHandle* navigation);
  // send(channel, ...args): a one-way message to the page's main frame,
  // kept until its renderer frame exists; false when the page has no main
  // frame. Values that do not serialise throw the serialiser's error.
  bool SendToPage(gin::Arguments* args);
  // The preload scripts of the page's frames in the order they run: the
  // frame scripts of its session in registration order, then the page's
  // own. Each is `{path}`, or `{path, error}` for one that cannot run.
  v8::Local<v8::Value> GetPreloadScripts();
  // Logs a preload script that did not run and emits the preload-error
  // event with its path and `error`.
  void ReportPreloadError(const std::string& path, v8::Local<v8::Value> error);
  // Marks the main frame as acted in, as the close and load paths do
  // before the page may answer for itself.
  void PrimeMainFrame();
  // The main frame's object; null without a contents.
  v8::Local<v8::Value> GetMainFrame();
  // The object of the frame that has the focus; null for none.
  v8::Local<v8::Value> GetFocusedFrame();
  std::string GetUrl();
  std::u16string GetTitle();
  bool IsLoading();
  void Stop();

  // Operations of the script surface (web_contents_surface.cc).
  void CloseFromScript(gin::Arguments* args);
  // Downloads a URL as the page's main frame would (web_contents_downloads.cc).
  void DownloadUrlFromScript(gin::Arguments* args);
  // Saves the page to a file; settles when written (page_saver.cc).
  v8::Local<v8::Value> SavePageFromScript(gin::Arguments* args);
  // The id under which `requester`'s page may capture this page
  // (web_contents_downloads.cc).
  std::string GetMediaSourceId(WebContentsWrapper* requester);
  // Drags files out of the contents' window (web_contents_drag.cc).
  void StartDrag(gin::Arguments* args);
  int32_t GetProcessId();
  int32_t GetOsProcessId();
  bool Equals(WebContentsWrapper* other);
  void LoadUrlWithOptions(std::string url, v8::Local<v8::Object> options);
  void SetUserAgent(std::string user_agent);
  std::string GetUserAgent();
  bool IsOffscreen() { return IsOffscreenType(); }
  void SetZoomLevel(double level);
  double GetZoomLevel();
  void SetZoomFactor(v8::Isolate* isolate, double factor);
  double GetZoomFactor();
  // Shows a guest in its embedder's frame with the token's text; anything
  // else does nothing.
  void AttachToFrame(const std::string& frame_token);
  std::string GetContentsTypeName() const;
  // Offscreen painting (web_contents_offscreen.cc): for any other kind the
  // setters do nothing and the queries answer false and 0.
  void StartPainting();
  void StopPainting();
  bool IsPainting();
  void SetFrameRate(int32_t rate);
  int32_t GetFrameRate();
  void Invalidate();
  // beginFrameSubscription([onlyDirty,] callback) replaces any earlier
  // subscription; a bad argument throws and changes nothing.
  void BeginFrameSubscription(gin::Arguments* args);
  void EndFrameSubscription();
  void CreateOffscreenView();
  void EmitPaint(const gfx::Rect& damage,
                 const SkBitmap& bitmap,
                 OffscreenTextureFrame* texture);
  // The offscreen view; null for any other kind.
  OffscreenRenderView* offscreen_view() { return offscreen_view_.get(); }
  void SetChildWindowPreferences(v8::Local<v8::Object> preferences);
  void DoNothing() {}
  v8::Local<v8::Value> TakeHeapSnapshot(v8::Isolate* isolate,
                                        base::FilePath path);
  // A promise of a native image of the page, or of the region its first
  // argument gives.
  v8::Local<v8::Value> CapturePage(gin::Arguments* args);
  // Prints the page to a PDF; the promise resolves with its bytes.
  v8::Local<v8::Value> PrintToPdf(gin::Arguments* args);
  // Prints the page to a printer: (options, callback(success, reason)).
  void Print(gin::Arguments* args);
  // Sends the page the mouse, key or wheel event `input` describes; an
  // unknown type or a field that does not convert throws and sends
  // nothing.
  void SendInputEvent(v8::Isolate* isolate, v8::Local<v8::Value> input);
  // Editing commands on the focused field (web_contents_editing.cc).
  void RunEditCommand(const char* command, const std::string& text);
  void Undo();
  void Redo();
  void Cut();
  void Copy();
  void Paste();
  void PasteAndMatchStyle();
  void Delete();
  void SelectAll();
  void Unselect();
  void Replace(std::string text);
  void ReplaceMisspelling(std::string text);
  void InsertText(std::string text);
  // Scroll the page's main frame to its top, or to its bottom.
  void ScrollToTop();
  void ScrollToBottom();
  // Puts the pixels of the image the page shows at (x, y) on the
  // clipboard; nothing off any image.
  void CopyImageAt(int32_t x, int32_t y);
  // Gives the page the input focus (a guest's embedder decides its own).
  void Focus();
  // Whether the page has the input focus: never while the window showing
  // it is not the active one.
  bool IsFocused();
  // The page's own preload script as a preload-script record; null
  // without one.
  v8::Local<v8::Value> GetPreloadScriptRecord(v8::Isolate* isolate);
  // The web preferences last applied to the page; null without them.
  v8::Local<v8::Value> GetLastWebPreferences(v8::Isolate* isolate);
  // The script object of the window showing the page; null without one.
  v8::Local<v8::Value> GetOwnerWindowObject(v8::Isolate* isolate);
  // "animate", "animateOnce" or "noAnimation"; other texts change nothing.
  void SetImageAnimationPolicy(std::string policy);
  // A promise of the memory information of the page's renderer process.
  v8::Local<v8::Value> GetRendererMemoryInfo(v8::Isolate* isolate);
  int32_t GetId() { return id_; }
  v8::Local<v8::Value> GetHostWebContents(v8::Isolate* isolate);
  // The contents' debugger, made on first use; the same object after.
  v8::Local<v8::Value> GetDebugger(v8::Isolate* isolate);

  // The renderer behind the page (web_contents_renderer_control.cc).
  void SetBackgroundThrottling(bool allowed);
  bool GetBackgroundThrottling() { return background_throttling_; }
  bool IsCrashed();
  void ForcefullyCrashRenderer();
  std::string GetWebRtcIpHandlingPolicy();
  void SetWebRtcIpHandlingPolicy(std::string policy);
  v8::Local<v8::Value> GetWebRtcUdpPortRange(v8::Isolate* isolate);
  void SetWebRtcUdpPortRange(v8::Isolate* isolate, v8::Local<v8::Value> range);
  void SetAudioMuted(bool muted);
  bool IsAudioMuted();
  bool IsCurrentlyAudible();
  void SetIgnoreMenuShortcuts(bool ignore);
  // Makes the window behind the first argument (null or undefined: none)
  // the page's owner window.
  void SetOwnerWindowFromScript(gin::Arguments* args);
  void EnableDeviceEmulation(blink::DeviceEmulationParams params);
  void DisableDeviceEmulation();

  // History (web_contents_history.cc).
  content::NavigationController* controller() const;
  void Reload();
  void ReloadIgnoringCache();
  bool CanGoBack();
  void GoBack();
  bool CanGoForward();
  void GoForward();
  bool CanGoToOffset(int32_t offset);
  void GoToOffset(int32_t offset);
  bool CanGoToIndex(int32_t index);
  void GoToIndex(int32_t index);
  int32_t GetCurrentEntryIndex();
  v8::Local<v8::Value> GetEntryAtIndex(v8::Isolate* isolate, int32_t index);
  int32_t GetEntryCount();
  bool RemoveEntryAtIndex(int32_t index);
  v8::Local<v8::Value> GetAllEntries(v8::Isolate* isolate);
  void ClearHistory();
  void RestoreHistory(v8::Isolate* isolate,
                      int32_t index,
                      std::vector<v8::Local<v8::Object>> entries);

  // The developer tools (web_contents_devtools.cc).
  void OpenDevTools(gin::Arguments* args);
  void CloseDevTools();
  bool IsDevToolsOpened();
  bool IsDevToolsFocused();
  void ToggleDevTools();
  std::u16string GetDevToolsTitle();
  void SetDevToolsTitle(const std::u16string& title);
  void InspectElement(int32_t x, int32_t y);
  // The developer tools of worker targets: a shared worker's by id (the
  // front end is not opened), the list of shared workers, and the first
  // shared or service worker (opened).
  void InspectSharedWorkerById(const std::string& id);
  v8::Local<v8::Value> GetAllSharedWorkers(v8::Isolate* isolate);
  void InspectSharedWorker();
  void InspectServiceWorker();
  // Opens the front end on the first target of `type`, when there is one.
  void InspectFirstTarget(std::string_view type);
  // Folders the developer tools may use; an empty path throws.
  void AddWorkSpace(gin::Arguments* args, const base::FilePath& path);
  void RemoveWorkSpace(gin::Arguments* args, const base::FilePath& path);
  v8::Local<v8::Value> GetDevToolsWebContents(v8::Isolate* isolate);
  // The front end opens in `other` from then on, unless one of our own
  // was made already.
  void SetDevToolsWebContents(WebContentsWrapper* other);
  // Shows the page in the window that shows `other`, if any.
  void UseWindowOf(WebContentsWrapper* other);
  // Opens with the default mode when `options` is null.
  void ShowFrontEnd(const ScriptDictionary* options);

  // DevToolsFrontEndHost::Delegate:
  content::WebContents* MakeFrontEndContents() override;
  void DestroyFrontEndContents(content::WebContents* contents) override;
  bool MadeFrontEndContents() const override;
  void HandleFrontEndOpened() override;
  void HandleFrontEndClosed() override;
  void HandleFrontEndFocused() override;
  void HandleFrontEndReloadRequested() override;
  // The front end's workspace (web_contents_front_end_files.cc).
  void FrontEndAddFileSystem(const std::string& type,
                             const base::FilePath& path) override;
  void FrontEndRemoveFileSystem(const base::FilePath& path) override;
  void FrontEndListFileSystems() override;
  void FrontEndSaveFile(const std::string& url,
                        const std::string& content,
                        bool save_as,
                        bool base64) override;
  void FrontEndAppendFile(const std::string& url,
                          const std::string& content) override;
  void FrontEndIndexPath(int request_id,
                         const std::string& path,
                         const std::string& excluded) override;
  void FrontEndStopIndexing(int request_id) override;
  void FrontEndSearchPath(int request_id,
                          const std::string& path,
                          const std::string& query) override;
  void FrontEndEmitOpenUrl(const std::string& url) override;
  void FrontEndEmitSearch(const std::string& query) override;
  void FrontEndSetColorPicker(bool active) override;
  bool InspectedWindowHasTitleBarOverlay() const override {
    return owner_window_ && owner_window_->HasTitleBarOverlay();
  }
  void OnColorPicked(int red, int green, int blue, int alpha);
  void AddFileSystemAt(const std::string& type, const base::FilePath& path);
  FrontEndWorkspace& front_end_workspace();

  v8::Isolate* const isolate_;  // Outlives this object.
  const int32_t id_;
  content::WebContents* web_contents_;
  Kind kind_;
  base::WeakPtr<WebContentsWrapper> embedder_;
  std::unique_ptr<GuestAttachDelegate> guest_attach_delegate_;
  bool attached_ = false;
  std::unique_ptr<DevToolsFrontEndHost> front_end_host_;
  // Printer lookups, which may block; made on the first print.
  scoped_refptr<base::SequencedTaskRunner> print_runner_;
  // The front end's own contents object, held while it is open.
  v8::Global<v8::Object> devtools_contents_;
  base::WeakPtr<WebContentsWrapper> front_end_wrapper_;
  // A contents the script gave for the front end, and whether one of our
  // own was ever made (then the script's is not taken).
  base::WeakPtr<WebContentsWrapper> given_front_end_;
  bool made_own_front_end_ = false;
  std::unique_ptr<FrontEndWorkspace> front_end_workspace_;
  // The creation option: whether the developer tools may open.
  bool devtools_enabled_ = true;
  // While the front end's colour picker is on.
  std::unique_ptr<content::EyeDropper> eye_dropper_;
  base::WeakPtr<WindowRelay> owner_window_;
  bool background_throttling_ = true;
  bool navigation_allowed_ = true;
  // How many of this wrapper's emissions are running.
  int emission_depth_ = 0;
  // The script object reads as destroyed (`DetachScriptObject`).
  bool object_detached_ = false;
  bool html_full_screen_ = false;
  // HTML full screen was entered inside a window already full screen.
  bool full_screen_inside_full_screen_ = false;
  ExclusiveAccessManager exclusive_access_manager_{this};
  v8::Global<v8::Object> pending_child_preferences_;
  v8::Global<v8::Object> debugger_;
  std::unique_ptr<SkRegion> drag_region_;
  // An offscreen contents' view, whose frames become paint events.
  std::unique_ptr<OffscreenRenderView> offscreen_view_;
  std::unique_ptr<FrameCaptureSubscription> frame_subscription_;
  base::ObserverList<WebContentsWrapperObserver> observers_;
  base::WeakPtrFactory<WebContentsWrapper> weak_factory_{this};
};

// While non-zero, every page reports no draggable region (the window
// layer sets it around a frame click it gives the page). UI thread only.
void SetDraggableRegionsSuppressed(int32_t suppressed);

}  // namespace vireo

#endif  // SRC_CONTENTS_WEB_CONTENTS_WRAPPER_H_
