#ifndef PLATFORM_CONTENT_BROWSER_WEB_CONTENTS_IMPL_H_
#define PLATFORM_CONTENT_BROWSER_WEB_CONTENTS_IMPL_H_

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/memory/weak_ptr.h"
#include "platform/base/observer_list.h"
#include "platform/base/time/time.h"
#include "platform/blink/public/common/associated_interfaces/associated_interface_registry.h"
#include "platform/blink/public/common/loader/url_loader_factory_bundle.h"
#include "platform/content/browser/code_cache_host_impl.h"
#include "platform/content/browser/dom_storage/dom_storage_host.h"
#include "platform/content/browser/file_chooser_host.h"
#include "platform/content/browser/indexed_db/indexed_db_host.h"
#include "platform/content/browser/javascript_dialog_host.h"
#include "platform/content/browser/load_network_observer.h"
#include "platform/content/browser/notification_service_host.h"
#include "platform/content/browser/page_device_host.h"
#include "platform/content/browser/page_permission_host.h"
#include "platform/content/browser/page_service_worker_host.h"
#include "platform/content/browser/render_process_host_impl.h"
#include "platform/content/browser/shared_worker_hub.h"
#include "platform/content/browser/web_ui_impl.h"
#include "platform/content/public/browser/host_zoom_map.h"
#include "platform/content/public/browser/navigation_controller.h"
#include "platform/content/public/browser/navigation_handle.h"
#include "platform/content/public/browser/navigation_throttle.h"
#include "platform/content/public/browser/page_accessibility_tree.h"
#include "platform/content/public/browser/page_surface.h"
#include "platform/content/public/browser/print_to_pdf.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/render_process_host.h"
#include "platform/content/public/browser/render_process_host_observer.h"
#include "platform/content/public/browser/render_widget_host_view.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/content/public/common/referrer.h"
#include "platform/content/public/common/renderer_preferences.h"
#include "platform/content/public/common/web_preferences.h"
#include "platform/mojo/bindings/binder_map_with_context.h"
#include "platform/mojo/bindings/receiver.h"
#include "platform/mojo/bindings/remote.h"
#include "platform/mojo/core/handle.h"
#include "platform/mojo/core/simple_watcher.h"
#include "platform/network/net/base/network_change_notifier.h"
#include "platform/network/public/mojom/url_loader.h"
#include "platform/network/url/origin.h"
#include "platform/ui/native_theme/native_theme.h"

namespace content {

class FrameTreeNode;
class NavigationRequest;
class WebContentsImpl;
// A shared frame region mapped read-only here (render_frame_host_surface.cc).
struct SharedFrameMemory;

// One host of a frame of a contents, with a routing id unique in its
// process and a frame token unique among all frames.
class RenderFrameHostImpl : public RenderFrameHost {
 public:
#if defined(VIREO_TESTING)
  // Takes every pipe handed to renderer frames while no renderer child
  // runs; null restores dropping them.
  using InterfaceBinderForTesting =
      base::RepeatingCallback<void(RenderFrameHost*,
                                   const std::string&,
                                   mojo::ScopedMessagePipeHandle)>;
  static void SetInterfaceBinderForTesting(InterfaceBinderForTesting binder);
#endif

  RenderFrameHostImpl(RenderProcessHostImpl* process,
                      FrameTreeNode* node,
                      LifecycleState state);
  ~RenderFrameHostImpl() override;

  RenderProcessHost* GetProcess() const override {
    return process_;
  }
  int GetRoutingID() const override;
  RenderFrameHost* GetParent() const override;
  GURL GetLastCommittedURL() const override {
    return last_committed_url_;
  }
  LifecycleState GetLifecycleState() const override {
    return state_;
  }
  bool IsRenderFrameLive() const override;
  int GetFrameTreeNodeId() const override {
    return frame_tree_node_id_;
  }
  const std::string& GetFrameName() const override {
    return name_;
  }
  bool IsCurrentHostOfNode() const override;
  RenderWidgetHostView* GetView() override;
  RenderViewHost* GetRenderViewHost() override;
  PageVisibilityState GetVisibilityState() const override {
    return visibility_state_;
  }
  void ForEachRenderFrameHost(
      const std::function<void(RenderFrameHost*)>& visit) override;
  bool Reload() override;
  InterfaceProvider* GetRemoteInterfaces() override;
  blink::AssociatedInterfaceProvider* GetRemoteAssociatedInterfaces() override;
  void ExecuteJavaScriptInWorld(const std::u16string& script,
                                int32_t world_id,
                                bool has_user_gesture,
                                bool wait_for_promise,
                                bool honor_js_content_settings,
                                JavaScriptResultCallback callback) override;
  void ExecuteJavaScriptMethod(const std::u16string& object_name,
                               const std::u16string& method_name,
                               base::Value::List arguments,
                               JavaScriptResultCallback callback) override;
  void CallJavaScriptMethodWithTexts(
      const std::u16string& object_name,
      const std::u16string& method_name,
      const std::vector<std::string_view>& texts) override;
  // A copy of the view over the contents' base background colour; a
  // `damage_key` other than 0 names the stream of frames whose damage the
  // answer carries.
  bool CopyPageSurface(const gfx::Rect& region,
                       const gfx::Size& output,
                       double zoom,
                       uint32_t damage_key,
                       bool shared,
                       uint32_t slot,
                       PageFrameCallback callback);

  void set_visibility_state(PageVisibilityState state) {
    visibility_state_ = state;
  }
  // The renderer's answer to the script run `request`: the result or the
  // thrown value, as JSON (none when it does not convert); a thrown error
  // object comes as its three `error_parts` instead.
  void OnScriptResult(uint32_t request,
                      bool success,
                      const std::string& json,
                      const std::vector<std::string>& error_parts);
  // The renderer's answer to the surface copy `request`: `pixels` of
  // `size` (4 bytes each, rows unpadded) when `painted`.
  void OnPageSurface(uint32_t request,
                     bool painted,
                     const std::string& pixels,
                     const std::vector<std::string>& size);
  // Every surface copy still waiting answers an empty bitmap, in tasks of
  // their own: its renderer or the frame goes. PDF prints waiting fail so
  // too.
  void FailPageSurfaces();
  // A shared frame answering `request`: `width` x `height` pixels in
  // `region`. A frame of another size than asked for, or a region that
  // could shrink or holds fewer bytes, is a bad message: dropped, the
  // wait ended.
  void OnPageFrameRegion(uint32_t request,
                         mojo::SharedMemoryRegion region,
                         uint32_t width,
                         uint32_t height,
                         const gfx::Rect& damage);
  bool PrintToPdf(const std::vector<std::string>& params,
                  PrintToPdfCallback callback);
  // Asks the renderer for the document's accessibility tree
  // (render_frame_host_accessibility.cc).
  bool RequestAccessibilityTree(PageAccessibilityTreeCallback callback);
  void OnAccessibilityTree(uint32_t request,
                           bool has_document,
                           const std::string& json);
  // The renderer's answer to the PDF print `request`: the document's
  // first `data_size` bytes in `region`. A region that holds fewer is a
  // bad message and fails the print.
  void OnPrintedPdfRegion(uint32_t request,
                          int32_t result,
                          mojo::SharedMemoryRegion region,
                          uint64_t data_size);
  // The renderer frame exists now: pipes waiting for it go.
  void OnRendererFrameCreated();
  // How many pipes were handed to the renderer frame's binders.
  int interface_pipe_count() const {
    return interfaces_.pipe_count();
  }

  RenderProcessHostImpl* process() const {
    return process_;
  }
  // Null once the host left its page.
  FrameTreeNode* frame_tree_node() const {
    return node_;
  }
  int frame_tree_node_id() const {
    return frame_tree_node_id_;
  }
  void set_last_committed_url(const GURL& url) {
    last_committed_url_ = url;
  }
  void set_lifecycle_state(LifecycleState state) {
    state_ = state;
  }
  // The committed document has yet to report its load finished.
  bool document_loading() const {
    return document_loading_;
  }
  void set_document_loading(bool loading) {
    document_loading_ = loading;
  }
  // The committed document has beforeunload listeners of its own.
  bool has_before_unload_listeners() const {
    return has_before_unload_listeners_;
  }
  void set_has_before_unload_listeners(bool has_listeners) {
    has_before_unload_listeners_ = has_listeners;
  }
  // The referrer policy of the committed document: its response's
  // Referrer-Policy header, or what its own page set since.
  network::mojom::ReferrerPolicy referrer_policy() const {
    return referrer_policy_;
  }
  void set_referrer_policy(network::mojom::ReferrerPolicy policy) {
    referrer_policy_ = policy;
  }
  // The `referrerpolicy` of the iframe the document's child frame `index`
  // is about to be made for, taken once by that frame's first navigation.
  void set_child_referrer_policy(uint32_t index,
                                 network::mojom::ReferrerPolicy policy) {
    child_referrer_policies_[index] = policy;
  }
  std::optional<network::mojom::ReferrerPolicy> TakeChildReferrerPolicy(
      uint32_t index) {
    auto found = child_referrer_policies_.find(index);
    if (found == child_referrer_policies_.end()) {
      return std::nullopt;
    }
    network::mojom::ReferrerPolicy policy = found->second;
    child_referrer_policies_.erase(found);
    return policy;
  }

  // A request of the frame's renderer for the associated interface `name`;
  // dropped when the frame serves no such interface.
  void BindAssociatedInterface(const std::string& name,
                               mojo::PendingAssociatedEndpoint endpoint);
  // A pipe of the frame's renderer for the browser's interface `name`;
  // closed when the frame serves no such interface.
  void BindBrowserInterface(const std::string& name,
                            mojo::ScopedMessagePipeHandle pipe);
  WebUIImpl* web_ui() const {
    return web_ui_.get();
  }
  // The built-in page of the document committing now (none for others).
  void SetWebUI(std::unique_ptr<WebUIImpl> web_ui);

 private:
  friend class WebContentsImpl;

  void BindDOMStorage(mojo::PendingAssociatedEndpoint endpoint);
  void BindIndexedDB(mojo::PendingAssociatedEndpoint endpoint);

  RenderProcessHostImpl* const process_;
  FrameTreeNode* node_;
  const int frame_tree_node_id_;
  const std::string name_;
  LifecycleState state_;
  GURL last_committed_url_;
  bool document_loading_ = false;
  bool has_before_unload_listeners_ = false;
  network::mojom::ReferrerPolicy referrer_policy_ =
      network::mojom::ReferrerPolicy::kDefault;
  std::map<uint32_t, network::mojom::ReferrerPolicy> child_referrer_policies_;
  // A main frame's widget and page view; none for a sub-frame, which draws
  // into its main frame's.
  std::unique_ptr<RenderWidgetHostView> view_;
  std::unique_ptr<RenderViewHost> view_host_;
  // Made on the renderer's first request.
  std::unique_ptr<blink::AssociatedInterfaceRegistry> associated_registry_;
  // Made on the renderer's first request.
  std::unique_ptr<mojo::BinderMapWithContext<RenderFrameHost*>> broker_binders_;
  // The page's notifications; the newest document's request.
  std::unique_ptr<NotificationServiceHost> notification_service_;
  // The document's Web Storage; the newest document's request.
  std::unique_ptr<DOMStorageHost> dom_storage_;
  std::unique_ptr<IndexedDBHost> indexed_db_;
  // The page's simple dialogs; the newest request.
  std::unique_ptr<JavaScriptDialogHostImpl> dialog_host_;
  std::unique_ptr<FileChooserHostImpl> file_chooser_host_;
  std::unique_ptr<PagePermissionHost> permission_host_;
  std::unique_ptr<PageDeviceHost> device_host_;
  std::unique_ptr<PageServiceWorkerHostImpl> service_worker_host_;
  std::unique_ptr<SharedWorkerConnectorImpl> shared_worker_connector_;
  std::unique_ptr<CodeCacheHostImpl> code_cache_host_;
  // The built-in page the committed document shows; none for others.
  std::unique_ptr<WebUIImpl> web_ui_;
  PageVisibilityState visibility_state_ = PageVisibilityState::kVisible;

  // Pipes for the renderer frame's binders: through the process's channel
  // once the renderer frame exists, kept until then.
  class FrameInterfaces : public InterfaceProvider {
   public:
    explicit FrameInterfaces(RenderFrameHostImpl* host) : host_(host) {}
    void GetInterface(const std::string& name,
                      mojo::ScopedMessagePipeHandle pipe) override;
    void Flush();
    int pipe_count() const { return pipe_count_; }

   private:
    RenderFrameHostImpl* const host_;  // Owns this.
    std::vector<std::pair<std::string, mojo::ScopedMessagePipeHandle>> waiting_;
    int pipe_count_ = 0;
  };
  FrameInterfaces interfaces_{this};

  // The renderer frame's associated binders, through the process's channel.
  class FrameAssociatedInterfaces : public blink::AssociatedInterfaceProvider {
   public:
    explicit FrameAssociatedInterfaces(RenderFrameHostImpl* host)
        : host_(host) {}
    mojo::PendingAssociatedEndpoint NewEndpointPair(
        mojo::PendingAssociatedEndpoint* remote_end) override;
    void GetInterface(const std::string& name,
                      mojo::PendingAssociatedEndpoint receiver) override;

   private:
    RenderFrameHostImpl* const host_;  // Owns this.
  };
  FrameAssociatedInterfaces associated_interfaces_{this};
  // Script runs waiting for the renderer's answer.
  std::map<uint32_t, JavaScriptResultCallback> script_callbacks_;
  uint32_t last_surface_request_ = 0;
  struct SurfaceRequest {
    PageFrameCallback callback;
    gfx::Size output;
    uint32_t damage_key = 0;
    uint32_t slot = 0;
  };
  std::map<uint32_t, SurfaceRequest> surface_callbacks_;
  // Shared streams' regions as mapped here, by stream and slot, so that a
  // region the renderer paints again is neither mapped nor named anew.
  std::map<std::pair<uint32_t, uint32_t>, std::shared_ptr<SharedFrameMemory>>
      shared_regions_;
  // The last frame of each stream as this browser holds it, which the
  // renderer's changed parts patch.
  struct HeldFrame {
    SkBitmap bitmap;
    uint32_t id = 0;
  };
  std::map<uint32_t, HeldFrame> held_frames_;
  uint32_t last_pdf_request_ = 0;
  std::map<uint32_t, PrintToPdfCallback> pdf_callbacks_;
  uint32_t last_script_request_ = 0;
  uint32_t last_tree_request_ = 0;
  std::map<uint32_t, PageAccessibilityTreeCallback> tree_callbacks_;
};

// One frame of a contents' page: its stable id, its place in the tree, the
// host showing it and the one a cross-site navigation prepares.
class FrameTreeNode {
 public:
  FrameTreeNode(FrameTreeNode* parent, std::string name);
  FrameTreeNode(const FrameTreeNode&) = delete;
  FrameTreeNode& operator=(const FrameTreeNode&) = delete;
  ~FrameTreeNode();

  int frame_tree_node_id() const { return id_; }
  FrameTreeNode* parent() const { return parent_; }
  const std::string& name() const { return name_; }
  bool IsMainFrame() const { return parent_ == nullptr; }
  RenderFrameHostImpl* current_frame_host() const { return current_.get(); }
  RenderFrameHostImpl* speculative_frame_host() const {
    return speculative_.get();
  }
  const std::vector<std::unique_ptr<FrameTreeNode>>& children() const {
    return children_;
  }
  // The iframe's content area in the parent frame's client coordinates,
  // as the parent's document last reported it; none while it shows
  // nowhere or was never told.
  const std::optional<gfx::Rect>& box_in_parent() const {
    return box_in_parent_;
  }
  void set_box_in_parent(std::optional<gfx::Rect> box) { box_in_parent_ = box; }

 private:
  friend class WebContentsImpl;

  std::optional<gfx::Rect> box_in_parent_;

  const int id_;
  FrameTreeNode* const parent_;
  const std::string name_;
  std::unique_ptr<RenderFrameHostImpl> current_;
  std::unique_ptr<RenderFrameHostImpl> speculative_;
  std::vector<std::unique_ptr<FrameTreeNode>> children_;
  std::unique_ptr<NavigationRequest> navigation_;
  // The iframe's srcdoc, the document of its about:srcdoc.
  std::optional<std::string> srcdoc_;
  // The flags of the iframe's sandbox attribute as its parent last told;
  // they apply from the frame's next commit, with the parent's own.
  blink::WebSandboxFlags sandbox_attribute_flags_ =
      blink::WebSandboxFlags::kNone;
  // Window messages (with their ports) that came before the frame had a
  // document: they go to its first one, if its origin is one they may
  // reach.
  struct PendingWindowMessage {
    int sender_node_id = 0;
    url::Origin sender_origin;
    std::string target_origin;
    std::string data;
    std::vector<mojo::ScopedMessagePipeHandle> ports;
  };
  std::deque<PendingWindowMessage> pending_window_messages_;
};

// One navigation of one frame: a chain of posted tasks from start through
// the checks, the load and the commit. Owned by its frame's node.
class NavigationRequest : public NavigationHandle,
                          public network::mojom::URLLoaderClient {
 public:
  NavigationRequest(int64_t navigation_id,
                    WebContentsImpl* web_contents,
                    const NavigationController::LoadURLParams& params,
                    FrameTreeNode* node);
  ~NavigationRequest() override;

  const NavigationController::LoadURLParams& params() const { return params_; }
  FrameTreeNode* frame_tree_node() const { return node_; }

  // network::mojom::URLLoaderClient:
  void OnReceiveResponse(network::mojom::URLResponseHeadPtr head,
                         mojo::ScopedDataPipeConsumerHandle body) override;
  void OnReceiveRedirect(const net::RedirectInfo& redirect_info,
                         network::mojom::URLResponseHeadPtr head) override;
  void OnComplete(
      const network::mojom::URLLoaderCompletionStatus& status) override;
  base::WeakPtr<NavigationRequest> GetWeakPtr() {
    return weak_factory_.GetWeakPtr();
  }

 private:
  friend class WebContentsImpl;

  NavigationController::LoadURLParams params_;
  WebContentsImpl* const contents_;
  FrameTreeNode* const node_;
  std::vector<std::unique_ptr<NavigationThrottle>> throttles_;
  std::string body_;
  // The MIME type of the body, as its loader or its URL says.
  std::string mime_type_;
  // The response's Last-Modified header; empty without one.
  std::string last_modified_;
  // The response's headers; none for local files and data.
  scoped_refptr<net::HttpResponseHeaders> response_headers_;
  // When it began and its load's steps and sizes, for the document's
  // timeline; a step that did not happen is null.
  base::TimeTicks start_time_ = base::TimeTicks::Now();
  base::TimeTicks last_redirect_time_;
  base::TimeTicks response_start_time_;
  base::TimeTicks response_end_time_;
  int redirect_count_ = 0;
  int64_t transfer_size_ = 0;
  int64_t encoded_body_size_ = 0;
  int64_t decoded_body_size_ = 0;
  // The document's timing line of the facts the renderer gets at commit.
  std::string TimingFacts() const;
  // Starts the load of the request's URL on `factory`.
  void StartLoad(network::mojom::URLLoaderFactory* factory);
  void DrainBody();
  // Once the body is whole and the load complete.
  void MaybeFinishLoad();
  void ResetLoad();

  // The load in flight: its factory, pipes and response so far.
  mojo::Remote<network::mojom::URLLoaderFactory> factory_;
  mojo::Remote<network::mojom::URLLoader> loader_;
  mojo::Receiver<network::mojom::URLLoaderClient> client_receiver_{this};
  network::mojom::URLResponseHeadPtr head_;
  mojo::ScopedDataPipeConsumerHandle body_pipe_;
  std::unique_ptr<mojo::SimpleWatcher> body_watcher_;
  std::string loaded_body_;
  bool has_response_ = false;
  // The page's beforeunload was asked (or had nothing to ask) before the
  // navigation started.
  bool before_unload_asked_ = false;
  // It waits for that answer and has not started.
  bool awaiting_before_unload_ = false;
  // The history entry it goes to; -1 for a new entry.
  int history_index_ = -1;
  // The built-in page being loaded, for the frame to keep at commit.
  std::unique_ptr<WebUIImpl> web_ui_;
  bool body_done_ = false;
  std::optional<int> completion_error_;
  base::WeakPtrFactory<NavigationRequest> weak_factory_{this};
};

// The contents of the stand-in: a frame tree, a history of the main
// frame, and navigations that load file:, data: and http(s) URLs and commit
// the documents in renderers. A navigation to another site commits in
// another renderer process.
class WebContentsImpl
    : public WebContents,
      public NavigationController,
      public RenderProcessHostObserver,
      public ui::NativeThemeObserver,
      public net::NetworkChangeNotifier::ConnectionTypeObserver {
 public:
  explicit WebContentsImpl(const CreateParams& params);
  ~WebContentsImpl() override;

  // WebContents:
  RendererPreferences* GetMutableRendererPrefs() override;
  RenderFrameHost* GetPrimaryMainFrame() const override;
  BrowserContext* GetBrowserContext() override { return browser_context_; }
  bool IsBeingDestroyed() const override { return being_destroyed_; }
  NavigationController* GetController() override { return this; }
  const GURL& GetLastCommittedURL() const override;
  std::u16string GetTitle() const override;
  bool IsLoading() const override { return is_loading_; }
  int GetCrashedErrorCode() const override { return crashed_error_code_; }
  bool IsCrashed() const override;
  void Stop() override;
  void OnPageMediaChanged() override;
  void OnPageScreenChanged() override;
  double GetPageZoomLevel() const override { return sent_zoom_level_; }

  // ui::NativeThemeObserver (the web's theme):
  void OnNativeThemeUpdated(ui::NativeTheme* observed_theme) override;
  void OnDocumentTitle(RenderFrameHost* frame, std::u16string title) override;
  void OnDocumentContentLoaded(RenderFrameHost* frame) override;
  void OnDocumentFavicons(RenderFrameHost* frame,
                          const std::vector<FaviconURL>& icons) override;
  void OnDocumentLoaded(RenderFrameHost* frame) override;
  void OnDocumentChildFrame(
      RenderFrameHost* frame,
      const std::string& name,
      const GURL& url,
      const std::optional<std::string>& srcdoc = std::nullopt,
      const std::optional<std::string>& sandbox = std::nullopt) override;
  void OnDocumentChildFrameRemoved(RenderFrameHost* frame,
                                   uint32_t index) override;
  void OnDocumentChildFrameSandbox(
      RenderFrameHost* frame,
      uint32_t index,
      const std::optional<std::string>& sandbox) override;
  void OnDocumentChildFrameSrcdoc(RenderFrameHost* frame,
                                  uint32_t index,
                                  const std::string& srcdoc) override;
  void OnDocumentThemeColor(RenderFrameHost* frame,
                            std::optional<uint32_t> argb) override;
  RenderFrameHost* FindFrameByFrameTreeNodeId(
      int frame_tree_node_id) const override;
  std::vector<RenderFrameHost*> GetAllFrameHosts() const override;
  void OnDocumentBeforeUnload(RenderFrameHost* frame, bool proceed) override;
  bool NeedToFireBeforeUnloadOrUnloadEvents() override;
  void DispatchBeforeUnload() override;
  void NavigateFromPage(RenderFrameHost* frame, const GURL& url) override;
  void PostWindowMessageFromPage(
      RenderFrameHost* frame,
      int32_t target,
      const std::string& target_origin,
      const std::string& data,
      std::vector<mojo::ScopedMessagePipeHandle> ports) override;
  void CloseWindowFromPage(RenderFrameHost* frame, int32_t target) override;
  void FocusWindowFromPage(RenderFrameHost* frame, int32_t target) override;
  void FocusChildFrameFromPage(RenderFrameHost* frame,
                               uint32_t index,
                               const std::string& mode) override;
  void OnFocusedFrameReported(RenderFrameHost* frame) override;
  void NavigateWindowFromPage(RenderFrameHost* frame,
                              int32_t target,
                              const GURL& url,
                              const PageNavigationParams& page) override;

  // The live contents holding the frame tree node `id`, and the node; null
  // when none does.
  static WebContentsImpl* FromFrameTreeNodeId(int id, FrameTreeNode** node);
  void NavigateFromPage(RenderFrameHost* frame,
                        const GURL& url,
                        const PageNavigationParams& page) override;
  void DownloadFromPage(RenderFrameHost* frame,
                        const GURL& url,
                        const std::string& suggested_name) override;
  void OnDocumentSameDocumentNavigation(RenderFrameHost* frame,
                                        const GURL& url,
                                        bool replace_current_entry,
                                        const std::string& state) override;
  void OnDocumentHistoryTraversal(RenderFrameHost* frame, int offset) override;
  void OnDocumentBeforeUnloadListeners(RenderFrameHost* frame,
                                       bool has_listeners) override;
  void OnDocumentBeforeUnloadAnswer(RenderFrameHost* frame,
                                    bool proceed) override;

  // Answers the network's certificate questions of this page's loads; give
  // each loader factory a pipe of it.
  LoadNetworkObserver* load_network_observer() { return &network_observer_; }

  // NavigationController:
  base::WeakPtr<NavigationHandle> LoadURLWithParams(
      const LoadURLParams& params) override;
  void DiscardNonCommittedEntries() override;
  NavigationEntry* GetLastCommittedEntry() override;
  NavigationEntry* GetPendingEntry() override;
  int GetEntryCount() const override;
  bool in_navigate_to_pending_entry() const override { return false; }
  int GetCurrentEntryIndex() const override;
  int GetLastCommittedEntryIndex() const override;
  NavigationEntry* GetEntryAtIndex(int index) override;
  bool CanGoBack() const override;
  bool CanGoForward() const override;
  bool CanGoToOffset(int offset) const override;
  void GoBack() override;
  void GoForward() override;
  void GoToOffset(int offset) override;
  void GoToIndex(int index) override;
  void Reload(ReloadType reload_type, bool check_for_repost) override;
  bool RemoveEntryAtIndex(int index) override;
  bool CanPruneAllButLastCommitted() override;
  void PruneAllButLastCommitted() override;
  void Restore(int selected_index,
               RestoreType type,
               std::vector<std::unique_ptr<NavigationEntry>>* entries) override;
  void LoadIfNecessary() override;

  // RenderProcessHostObserver:
  void RenderProcessExited(RenderProcessHost* host,
                           const ChildProcessTerminationInfo& info) override;

  // net::NetworkChangeNotifier::ConnectionTypeObserver:
  void OnConnectionTypeChanged() override;

  FrameTreeNode* root() const { return root_.get(); }
  // A press in the frame gives it the page's focus, as a click would.
  void FocusFrameFromPointer(RenderFrameHostImpl* host);
  // The renderer processes the contents' frames use, the main frame's
  // first.
  std::vector<RenderProcessHost*> GetProcessesForTesting() const;
  // The contents' window session in `context`, made on first use and
  // ended with the contents.
  int64_t SessionStorageNamespace(DOMStorageContextImpl* context);

 protected:
  // WebContents:
  void DidChangeVisibility() override;
  void DidChangeFocus() override;
  void DidSyncRendererPrefs() override;
  void OnChildFrameTakeFocus(RenderFrameHost* frame, bool reverse) override;

 private:
  friend class NavigationRequest;

  using ThrottleCall =
      NavigationThrottle::ThrottleCheckResult (NavigationThrottle::*)();

  FrameTreeNode* FindNode(int frame_tree_node_id) const;
  // Tells the renderer of `host` what its page knows of the contents and
  // the machine; every frame's when the state changed.
  void SendPageState(RenderFrameHostImpl* host);
  void SendPageStateToFrames();
  // The refresh rate of the display the page's window is on (0 when it
  // does not say), kept as the one last sent.
  float PageDisplayHertz();
  // The `mojom::kPageStateFocused...` flags of the frame.
  uint32_t PageFocusFlagsOf(RenderFrameHostImpl* host) const;
  // Gives the frame the page's focus: its document, or with `entry`
  // ("forward" or "reverse") its first or last element as Tab does; the
  // frame's renderer is told unless it told the browser.
  void FocusFrame(RenderFrameHostImpl* host,
                  const std::string& entry,
                  bool tell_frame);
  // Tells the host's renderer the ids of the windows its next document
  // reaches; sent before the commit.
  void SendFrameIds(RenderFrameHostImpl* host);
  // Tells the parent's renderer that `node`'s frame loaded (`loaded`) or
  // will not, for a load the parent cannot hear of in its own renderer.
  void SendChildLoad(FrameTreeNode* node, bool loaded);
  // Sends a window message to `receiver`'s document, or keeps it for the
  // first document of a frame that has none yet.
  void DeliverWindowMessage(RenderFrameHostImpl* receiver,
                            FrameTreeNode::PendingWindowMessage message);
  // The messages kept for `host`'s frame go to its document, now
  // committed.
  void DeliverPendingWindowMessages(RenderFrameHostImpl* host);
  // Whether a page of this contents may reach `other`'s windows: the same
  // page, or one opened the other.
  bool IsRelatedTo(const WebContentsImpl* other) const;
  WebContents* FindRelatedWindowNamed(const std::string& name) override;
  bool JoinOpenerProcess(RenderFrameHost* opener) override;
  void CopySessionStorageOf(WebContents* opener) override;
  // Joins or leaves the list of live contents.
  void Register();
  void Unregister();
  RenderFrameHostImpl* ActiveHost(RenderFrameHost* frame);
  // The process for documents of `site` in this contents: the one serving
  // that site, else a new one.
  RenderProcessHostImpl* ProcessForSite(const std::string& site);
  // Makes a host of `node` in `process`, attached to the contents and
  // announced to observers.
  std::unique_ptr<RenderFrameHostImpl> CreateFrameHost(
      FrameTreeNode* node,
      RenderProcessHostImpl* process,
      RenderFrameHost::LifecycleState state);
  // Takes `host` out of the page: observers hear it, its renderer frame is
  // deleted; it is destroyed in a later task after passing through the
  // unload states.
  void RetireFrameHost(std::unique_ptr<RenderFrameHostImpl> host);
  // Removes the children of `node` and their subtrees, deepest first.
  void RemoveChildren(FrameTreeNode* node);
  // Removes the `index`th child of `node` with its subtree; false when
  // the contents went meanwhile.
  bool RemoveChild(FrameTreeNode* node, size_t index);
  // Deletes the processes no frame uses any more, but the main frame's.
  void DropUnusedProcesses();
  // Reports loading stopped once no frame navigates or loads.
  bool AnyFrameBusy(const FrameTreeNode* node) const;

  // Closes the contents, or tells observers it stays, as `answer` (the
  // page's, when it was asked) and the delegate decide.
  void FinishBeforeUnload(std::optional<bool> answer);
  // For a load the browser started in the main frame: asks the page's
  // beforeunload first and answers true when the navigation waits for it.
  bool AskBeforeUnloadFirst(NavigationRequest* request);
  // Starts `request`, or drops it, as the page's `answer` and the delegate
  // decide.
  void ContinueAfterBeforeUnload(base::WeakPtr<NavigationRequest> request,
                                 bool answer);
  void StartNavigation(base::WeakPtr<NavigationRequest> request);
  // The flags the document `request` commits in `node` gets: the frame's
  // sandbox attribute with its parent's flags (a main frame's: those its
  // opener gave its window) and its answer's policy header's.
  blink::WebSandboxFlags SandboxFlagsForCommit(FrameTreeNode* node,
                                               NavigationRequest* request);
  // Whether the sandbox of `sender`'s document lets it navigate `target`
  // (a frame of this contents when `same_contents`); refused ones are
  // told in its console.
  bool SandboxAllowsNavigating(RenderFrameHostImpl* sender,
                               FrameTreeNode* target,
                               bool same_contents);
  // A page's form POST (of a type a form sends) goes as `params`' body.
  static void SetFormBody(const PageNavigationParams& page,
                          LoadURLParams* params);
  // A page of another renderer navigates `node` as `params` say: its
  // document's beforeunload listeners are asked first, when it has any.
  void LoadAfterBeforeUnload(FrameTreeNode* node, const LoadURLParams& params);
  // Takes the answer of the document of `host` for a load `ask` holds.
  struct BeforeUnloadAsk;
  void FinishLoadAfterBeforeUnload(BeforeUnloadAsk ask, bool proceed);
  void LoadResponse(base::WeakPtr<NavigationRequest> request);
  // Hands a URL of another application's scheme to the browser client;
  // when it took the URL the navigation finishes uncommitted and true.
  bool HandOutExternalUrl(NavigationRequest* request);
  // The web's rule for local files, kept here where the renderer cannot
  // skip it: a document that is not a file itself may not load or navigate
  // any frame to a file, nor may a redirect from elsewhere lead to one;
  // both hold unless the page's web security is off.
  bool MayLoadFromInitiator(const NavigationRequest& request);
  bool MayRedirect(const NavigationRequest& request, const GURL& target);
  bool WebSecurityEnabled();
  // Starts the http(s) load of the request's current URL.
  void StartHttpLoad(NavigationRequest* request);
  // Starts the load through the embedder's factory for the URL's scheme;
  // false when it has none.
  bool StartNonNetworkLoad(NavigationRequest* request);
  // A built-in page: made and loaded from its data sources only when the
  // application asked for it in a main frame; refused otherwise.
  void StartWebUILoad(NavigationRequest* request);
  // A response head arrived: a redirect, or the document's bytes.
  void OnHttpResponse(NavigationRequest* request,
                      const network::mojom::URLResponseHead& head,
                      std::string body);
  void OnHttpFailed(NavigationRequest* request, int error_code);
  // The request goes on without its POST body, as a GET.
  // Ends a navigation whose response is an attachment and downloads its
  // URL instead.
  void DivertToDownload(NavigationRequest* request);
  static void DropPostBody(NavigationRequest* request);
  // The loader reports a redirect; the load follows it when the throttles
  // let it.
  void OnLoaderRedirect(NavigationRequest* request,
                        const net::RedirectInfo& redirect);
  void CommitNavigation(base::WeakPtr<NavigationRequest> request);
  // Chooses the host a navigation commits in: the current one for the
  // same site, else a speculative one in the site's process.
  RenderFrameHostImpl* ChooseFrameHost(NavigationRequest* request);
  // Makes the speculative host of `node` its current one.
  void SwapInSpeculativeHost(FrameTreeNode* node);
  // Makes `host`'s frame in its renderer with the page's preferences.
  void CreateRendererFrame(RenderFrameHostImpl* host);
  // What the document at `url` in `host` loads its subresources through:
  // the embedder's factories of non-network schemes and the frame's
  // network factory (which the embedder may sit in front of).
  blink::PendingURLLoaderFactoryBundle CreateSubresourceLoaderFactories(
      RenderFrameHostImpl* host,
      const GURL& url);
  // `facts`: the document's referrer and its Last-Modified header, on two
  // lines.
  void CommitDocument(RenderFrameHostImpl* host,
                      const GURL& url,
                      std::string body,
                      const std::string& facts);
  // Runs `call` on every check; false (and the navigation finished
  // uncommitted) once one cancels.
  bool RunThrottles(NavigationRequest* request, ThrottleCall call);
  // Reports the navigation finished and drops it.
  void FinishNavigation(NavigationRequest* request);
  // Navigates the main frame to the entry at `index`; its commit makes that
  // entry the last committed one instead of adding an entry.
  void NavigateToEntry(int index, ReloadType reload_type);
  void StartLoadingIfIdle();
  void StopLoadingIfIdle();
  // Tells the renderer of the main frame `host` what its media queries
  // see, and the zoom of the page at `url` (the committed one when not valid).
  void SendPageMedia(RenderFrameHostImpl* host, const GURL& url = GURL());
  // Tells the renderer of `host` of the page's window and display.
  void SendPageScreen(RenderFrameHostImpl* host);
  // The zoom map changed: the page hears of a change of its level.
  void OnZoomLevelChanged(const HostZoomMap::ZoomLevelChange& change);
  void PostStep(void (WebContentsImpl::*step)(base::WeakPtr<NavigationRequest>),
                NavigationRequest* request);

  BrowserContext* const browser_context_;
  base::CallbackListSubscription zoom_subscription_;
  // The level the main frame's renderer was last told.
  double sent_zoom_level_ = 0.0;
  // The device pixels per DIP the main frame's page media last told.
  float sent_device_scale_factor_ = 0;
  RendererPreferences renderer_prefs_;
  // How the page's images animate, as its preferences last said.
  ImageAnimationPolicy image_animation_policy_ = ImageAnimationPolicy::kAllowed;
  // The network state the frames were last told.
  bool offline_ = net::NetworkChangeNotifier::IsOffline();
  bool being_destroyed_ = false;
  float sent_display_hertz_ = 0;
  bool is_loading_ = false;
  // The committed main document reported a title.
  bool title_received_ = false;
  int crashed_error_code_ = 0;
  // The main frame's renderer ended unexpectedly.
  bool crashed_ = false;
  // The committed document's before-unload answer, when it has a handler.
  std::optional<bool> before_unload_answer_;
  // The committed main document has beforeunload listeners of its own,
  // and has been asked to run them.
  bool page_before_unload_ = false;
  // What each beforeunload asked of the page waits for, in the order the
  // answers come: the close (no request) or a navigation; or, when `load`
  // is set, a load that a page of another renderer asked for the document
  // of `host` (in the frame `node_id`).
  struct BeforeUnloadAsk {
    bool for_close = false;
    base::WeakPtr<NavigationRequest> navigation;
    int node_id = 0;
    RenderFrameHostImpl* host = nullptr;
    std::optional<LoadURLParams> load;
  };
  std::deque<BeforeUnloadAsk> before_unload_asks_;
  // Declared before the tree: hosts go before their processes.
  // Shared with related contents: a window a page opened may live in its
  // opener's process.
  std::vector<std::shared_ptr<RenderProcessHostImpl>> processes_;
  std::unique_ptr<FrameTreeNode> root_;
  // Hosts taken out of the page, until their posted deletion.
  std::vector<std::unique_ptr<RenderFrameHostImpl>> retired_hosts_;
  std::vector<std::unique_ptr<NavigationEntry>> entries_;
  int last_committed_index_ = -1;
  std::unique_ptr<NavigationEntry> pending_entry_;
  // Of a history navigation in flight; -1 for none.
  int pending_entry_index_ = -1;
  // A restore left the current entry unloaded.
  bool needs_reload_ = false;
  LoadNetworkObserver network_observer_{this};
  base::WeakPtr<DOMStorageContextImpl> session_storage_context_;
  int64_t session_storage_namespace_ = 0;
  base::WeakPtrFactory<WebContentsImpl> weak_factory_{this};
};

// Where committed documents go: a renderer parses them and reports their
// events back through `WebContents::OnDocument...`. Without one, a
// document reports only its content loaded and its load finished.
class DocumentCommitter {
 public:
  virtual ~DocumentCommitter() = default;
  virtual void CommitDocument(RenderFrameHost* frame,
                              const GURL& url,
                              std::string body) = 0;
};

// `committer` is not owned and must outlive every later commit; null
// restores the default.
void SetDocumentCommitter(DocumentCommitter* committer);

}  // namespace content

#endif  // PLATFORM_CONTENT_BROWSER_WEB_CONTENTS_IMPL_H_
