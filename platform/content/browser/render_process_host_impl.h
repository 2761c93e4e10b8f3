#ifndef PLATFORM_CONTENT_BROWSER_RENDER_PROCESS_HOST_IMPL_H_
#define PLATFORM_CONTENT_BROWSER_RENDER_PROCESS_HOST_IMPL_H_

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/base/memory/weak_ptr.h"
#include "platform/base/observer_list.h"
#include "platform/content/common/frame_document_ipc.h"
#include "platform/content/public/browser/child_process_launcher.h"
#include "platform/content/public/browser/render_process_host.h"
#include "platform/content/public/browser/render_process_host_observer.h"
#include "platform/mojo/bindings/associated.h"
#include "platform/mojo/bindings/remote.h"
#include "platform/network/url/gurl.h"
#include "platform/ui/gfx/geometry/rect.h"
#include "platform/ui/gfx/geometry/size.h"

namespace content {

class RenderFrameHost;

// The browser side of a renderer process: while renderer children run
// (`RenderProcessHost::SetRunRendererChildren`), a real child that its
// frames' documents commit in, started on the first commit and again after
// it ended; otherwise a host without a child. Its id comes from the one
// source of child ids. Lives on the UI thread.
class RenderProcessHostImpl : public RenderProcessHost,
                              public ChildProcessLauncher::Client,
                              public mojom::FrameDocumentHost {
 public:
  explicit RenderProcessHostImpl(BrowserContext* browser_context);
  ~RenderProcessHostImpl() override;

  // RenderProcessHost:
  int GetID() const override { return id_; }
  pid_t GetProcessPid() const override;
  BrowserContext* GetBrowserContext() override { return browser_context_; }
  void AddObserver(RenderProcessHostObserver* observer) override;
  void RemoveObserver(RenderProcessHostObserver* observer) override;
  void ProcessExited(const ChildProcessTerminationInfo& info) override;
  mojo::AssociatedInterfaceChannel* GetChannel() override;
  bool IsReady() const override;
  bool Shutdown(int exit_code) override;

  // Starts the child for `frame`'s document unless one runs or children do
  // not run; the browser client learns which frame the process is for
  // first. True when a child serves the host afterwards.
  bool Init(RenderFrameHost* frame);
  // Hands the document to the child; the frame's events come back through
  // its contents' `OnDocument...`.
  void CommitDocument(int routing_id, const GURL& url, const std::string& body);
  // Hands the child the factories the frame's next document loads its
  // subresources through.
  void UpdateSubresourceLoaderFactories(
      int routing_id,
      blink::PendingURLLoaderFactoryBundle factories);
  // Tells the child what the frame's page knows of its contents and of
  // the machine (see `mojom::FrameDocumentCommitter::UpdatePageState`).
  void UpdatePageState(int routing_id,
                       uint32_t flags,
                       const std::string& user_agent,
                       const std::vector<std::string>& languages,
                       uint32_t refresh_millihertz);
  // Whether the renderer was given a document of the frame.
  bool HasFrame(int routing_id) const { return documents_.count(routing_id); }
  void CreateFrame(int routing_id,
                   int parent_routing_id,
                   uint32_t index_in_parent,
                   const std::vector<std::string>& enabled_fields);
  // Tells the child what the frame's media queries see; a device scale
  // factor of 0 keeps the real one.
  void UpdatePageMedia(int routing_id,
                       const gfx::Size& size,
                       bool dark,
                       double zoom_level,
                       bool mobile = false,
                       double device_scale_factor = 0);
  // Tells the child of the window and display the frame's page is shown
  // on.
  void UpdatePageScreen(int routing_id, const PageScreen& screen);
  // Tells the child the frame is gone.
  void DeleteFrame(int routing_id);
  // Tells the frame's document of its place in the history (see
  // `mojom::DocumentHistoryStep`); false without a child or a document.
  bool UpdateDocumentHistory(int routing_id,
                             mojom::DocumentHistoryStep step,
                             int index,
                             int length,
                             const GURL& url,
                             const std::string& state);
  // Asks the child to run a script in the frame; false without a child.
  // False when no renderer runs.
  bool CopyPageSurface(int routing_id,
                       uint32_t request,
                       const gfx::Rect& region,
                       const gfx::Size& output,
                       uint32_t zoom_permille,
                       uint32_t background,
                       uint32_t damage_key,
                       uint32_t held_frame,
                       uint32_t flags);
  bool PrintPageToPdf(int routing_id,
                      uint32_t request,
                      const std::vector<std::string>& params);
  bool RequestAccessibilityTree(int routing_id, uint32_t request);
  void DispatchPageInput(int routing_id,
                         int32_t x,
                         int32_t y,
                         const std::vector<std::string>& fields);
  bool RunScript(int routing_id,
                 uint32_t request,
                 int32_t world_id,
                 uint32_t flags,
                 const std::string& script);
  bool CallMethod(int routing_id,
                  uint32_t request,
                  int32_t world_id,
                  uint32_t text_arguments,
                  const std::string& object,
                  const std::string& method,
                  const std::vector<std::string_view>& arguments);

  // Tells the child's frame of the windows it reaches; nothing without a
  // child.
  void DeliverWindowNotice(int routing_id,
                           mojom::WindowNotice notice,
                           int32_t window,
                           const std::string& origin,
                           const std::string& data);
  // A window message with the ports it transfers; they close without a
  // child.
  void DeliverWindowMessage(int routing_id,
                            int32_t window,
                            const std::string& origin,
                            const std::string& data,
                            std::vector<mojo::ScopedMessagePipeHandle> ports);

  // Unique within the process.
  int GetNextRoutingID() { return ++last_routing_id_; }
  // The site the process serves; empty until a document of one commits.
  const std::string& site() const { return site_; }
  void set_site(const std::string& site) { site_ = site; }

  // The site a document of `url` belongs to: scheme and host for the web
  // and for sites the embedder keeps in processes of their own, the scheme
  // alone for files and data; empty for URLs that commit wherever their
  // frame is (about:blank).
  static std::string SiteOf(BrowserContext* context, const GURL& url);
  // A host of `context` whose running child serves frames of `site`, or
  // null.
  static RenderProcessHostImpl* FindPageHostOfSite(BrowserContext* context,
                                                   const std::string& site);

  // ChildProcessLauncher::Client:
  void OnChildProcessExited(int exit_code) override;
  void OnChildProcessCrashed(int signal) override;

  // A dedicated worker's start or end (see
  // `mojom::FrameDocumentEvent::kDedicatedWorker`).
  void OnDedicatedWorkerReport(int32_t routing_id,
                               uint32_t worker_id,
                               uint32_t document,
                               bool started,
                               const std::string& url,
                               const std::vector<std::string>& items);

  // mojom::FrameDocumentHost:
  void DidReport(int32_t routing_id,
                 mojom::FrameDocumentEvent event,
                 uint32_t value,
                 uint32_t document,
                 bool has_value,
                 const std::string& text,
                 const std::vector<std::string>& items) override;
  void OpenWindow(int32_t routing_id,
                  uint32_t document,
                  const std::string& url,
                  const std::string& name,
                  const std::string& features,
                  OpenWindowCallback callback) override;
  void GetDocumentCookie(int32_t routing_id,
                         uint32_t document,
                         GetDocumentCookieCallback callback) override;
  void SetDocumentCookie(int32_t routing_id,
                         uint32_t document,
                         const std::string& line,
                         SetDocumentCookieCallback callback) override;
  void PostWindowMessage(
      int32_t routing_id,
      uint32_t document,
      int32_t target,
      const std::string& target_origin,
      const std::string& data,
      std::vector<mojo::ScopedMessagePipeHandle> ports) override;
  void DidPrintPdf(int32_t routing_id,
                   uint32_t request,
                   int32_t result,
                   mojo::SharedMemoryRegion region,
                   uint64_t data_size) override;
  void DidPaintFrame(int32_t routing_id,
                     uint32_t request,
                     mojo::SharedMemoryRegion region,
                     uint32_t width,
                     uint32_t height,
                     int32_t damage_x,
                     int32_t damage_y,
                     int32_t damage_width,
                     int32_t damage_height) override;

 private:
  // The frame whose current document is `document`; null for an older
  // document's call, or a frame of another process.
  RenderFrameHost* CurrentDocumentFrame(int32_t routing_id, uint32_t document);

  RenderProcessHostImpl(int id, BrowserContext* browser_context);

  void OnChildGone(const ChildProcessTerminationInfo& info);
  void NotifyReady();
  // Drops the channel, its interfaces and the ended child.
  void DropChild();

  const int id_;
  BrowserContext* const browser_context_;
  std::string site_;
  int last_routing_id_ = 0;
  // The number of each frame's current document: reports of a document the
  // frame no longer shows are dropped.
  std::map<int, uint32_t> documents_;
  // Frames that asked the child for a surface copy; told when it ends.
  std::set<int> surface_frames_;
  uint32_t last_document_ = 0;
  base::ObserverList<RenderProcessHostObserver> observers_;
  std::unique_ptr<ChildProcessLauncher> launcher_;
  std::unique_ptr<mojo::AssociatedInterfaceChannel> channel_;
  mojo::Remote<mojom::FrameDocumentCommitter> committer_;
  mojo::AssociatedReceiver<mojom::FrameDocumentHost> document_host_{this};
  bool child_running_ = false;
  // The code a requested shutdown reports the killed child with.
  std::optional<int> shutdown_exit_code_;
  base::WeakPtrFactory<RenderProcessHostImpl> weak_factory_{this};
};

}  // namespace content

#endif  // PLATFORM_CONTENT_BROWSER_RENDER_PROCESS_HOST_IMPL_H_
