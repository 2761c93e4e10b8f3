#ifndef PLATFORM_CONTENT_BROWSER_WEB_CONTENTS_IMPL_H_
#define PLATFORM_CONTENT_BROWSER_WEB_CONTENTS_IMPL_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/memory/weak_ptr.h"
#include "platform/base/observer_list.h"
#include "platform/content/public/browser/navigation_controller.h"
#include "platform/content/public/browser/navigation_handle.h"
#include "platform/content/public/browser/navigation_throttle.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/render_process_host.h"
#include "platform/content/public/browser/render_process_host_observer.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/content/public/common/renderer_preferences.h"
#include "platform/network/public/mojom/url_loader.h"

namespace content {

class WebContentsImpl;

// The browser side of a renderer process that has no child yet: pages
// commit in the browser's own document stand-in. Ids come from one
// process-wide counter.
class RenderProcessHostImpl : public RenderProcessHost {
 public:
  explicit RenderProcessHostImpl(BrowserContext* browser_context);
  ~RenderProcessHostImpl() override;

  int GetID() const override { return id_; }
  BrowserContext* GetBrowserContext() override { return browser_context_; }
  void AddObserver(RenderProcessHostObserver* observer) override;
  void RemoveObserver(RenderProcessHostObserver* observer) override;
  void ProcessExited(const ChildProcessTerminationInfo& info) override;

 private:
  RenderProcessHostImpl(int id, BrowserContext* browser_context);

  const int id_;
  BrowserContext* const browser_context_;
  base::ObserverList<RenderProcessHostObserver> observers_;
};

// One frame of a contents, with a routing id unique in its process.
class RenderFrameHostImpl : public RenderFrameHost {
 public:
  RenderFrameHostImpl(RenderProcessHostImpl* process,
                      RenderFrameHostImpl* parent,
                      int frame_tree_node_id);
  ~RenderFrameHostImpl() override;

  RenderProcessHost* GetProcess() const override { return process_; }
  int GetRoutingID() const override;
  RenderFrameHost* GetParent() const override { return parent_; }
  GURL GetLastCommittedURL() const override { return last_committed_url_; }

  int frame_tree_node_id() const { return frame_tree_node_id_; }
  void set_last_committed_url(const GURL& url) { last_committed_url_ = url; }

 private:
  RenderProcessHostImpl* const process_;
  RenderFrameHostImpl* const parent_;
  const int frame_tree_node_id_;
  GURL last_committed_url_;
};

// One navigation: a chain of posted tasks from start through the checks,
// the load and the commit. Owned by its controller.
class NavigationRequest : public NavigationHandle,
                          public network::mojom::URLLoaderClient {
 public:
  NavigationRequest(int64_t navigation_id,
                    WebContentsImpl* web_contents,
                    const NavigationController::LoadURLParams& params,
                    RenderFrameHostImpl* frame_host);
  ~NavigationRequest() override;

  const NavigationController::LoadURLParams& params() const { return params_; }

  // network::mojom::URLLoaderClient:
  void OnReceiveResponse(network::mojom::URLResponseHeadPtr head,
                         mojo::ScopedDataPipeConsumerHandle body) override;
  void OnComplete(
      const network::mojom::URLLoaderCompletionStatus& status) override;
  base::WeakPtr<NavigationRequest> GetWeakPtr() {
    return weak_factory_.GetWeakPtr();
  }

 private:
  friend class WebContentsImpl;

  NavigationController::LoadURLParams params_;
  WebContentsImpl* const contents_;
  std::vector<std::unique_ptr<NavigationThrottle>> throttles_;
  std::string body_;
  // The http(s) load in flight, and whether its response arrived.
  std::unique_ptr<network::mojom::URLLoaderFactory> factory_;
  std::unique_ptr<network::mojom::URLLoader> loader_;
  bool has_response_ = false;
  base::WeakPtrFactory<NavigationRequest> weak_factory_{this};
};

// The contents of the stand-in: one main frame, a history, and navigations
// that load file: and data: URLs and hand the document to the committer.
class WebContentsImpl : public WebContents,
                        public NavigationController,
                        public RenderProcessHostObserver {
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
  void Stop() override;
  void OnDocumentTitle(RenderFrameHost* frame, std::u16string title) override;
  void OnDocumentContentLoaded(RenderFrameHost* frame) override;
  void OnDocumentFavicons(RenderFrameHost* frame,
                          const std::vector<FaviconURL>& icons) override;
  void OnDocumentLoaded(RenderFrameHost* frame) override;
  void OnDocumentBeforeUnload(RenderFrameHost* frame, bool proceed) override;
  bool NeedToFireBeforeUnloadOrUnloadEvents() override;
  void DispatchBeforeUnload() override;
  void NavigateFromPage(RenderFrameHost* frame, const GURL& url) override;

  // NavigationController:
  base::WeakPtr<NavigationHandle> LoadURLWithParams(
      const LoadURLParams& params) override;
  void DiscardNonCommittedEntries() override;
  NavigationEntry* GetLastCommittedEntry() override;
  NavigationEntry* GetPendingEntry() override;
  int GetEntryCount() const override;
  bool in_navigate_to_pending_entry() const override { return false; }

  // RenderProcessHostObserver:
  void RenderProcessExited(RenderProcessHost* host,
                           const ChildProcessTerminationInfo& info) override;

 private:
  friend class NavigationRequest;

  using ThrottleCall =
      NavigationThrottle::ThrottleCheckResult (NavigationThrottle::*)();

  void StartNavigation(base::WeakPtr<NavigationRequest> request);
  void LoadResponse(base::WeakPtr<NavigationRequest> request);
  // Hands a URL of another application's scheme to the browser client;
  // when it took the URL the navigation finishes uncommitted and true.
  bool HandOutExternalUrl(NavigationRequest* request);
  // Starts the http(s) load of the request's current URL.
  void StartHttpLoad(NavigationRequest* request);
  // A response head arrived: a redirect, or the document's bytes.
  void OnHttpResponse(NavigationRequest* request,
                      const network::mojom::URLResponseHead& head,
                      std::string body);
  void OnHttpFailed(NavigationRequest* request, int error_code);
  void CommitNavigation(base::WeakPtr<NavigationRequest> request);
  // Runs `call` on every check; false (and the navigation finished
  // uncommitted) once one cancels.
  bool RunThrottles(NavigationRequest* request, ThrottleCall call);
  // Reports the navigation finished and drops it.
  void FinishNavigation(NavigationRequest* request);
  void StartLoadingIfIdle();
  void StopLoadingIfIdle();
  void PostStep(void (WebContentsImpl::*step)(base::WeakPtr<NavigationRequest>),
                NavigationRequest* request);

  BrowserContext* const browser_context_;
  RendererPreferences renderer_prefs_;
  bool being_destroyed_ = false;
  bool is_loading_ = false;
  // The navigation's document has yet to report it finished loading.
  bool document_loading_ = false;
  // The committed document reported a title.
  bool title_received_ = false;
  int crashed_error_code_ = 0;
  // The committed document's before-unload answer, when it has a handler.
  std::optional<bool> before_unload_answer_;
  std::unique_ptr<RenderProcessHostImpl> process_;
  std::unique_ptr<RenderFrameHostImpl> main_frame_;
  std::vector<std::unique_ptr<NavigationEntry>> entries_;
  int last_committed_index_ = -1;
  std::unique_ptr<NavigationEntry> pending_entry_;
  std::unique_ptr<NavigationRequest> navigation_;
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
