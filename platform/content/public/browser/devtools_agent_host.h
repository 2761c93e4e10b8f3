#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_DEVTOOLS_AGENT_HOST_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_DEVTOOLS_AGENT_HOST_H_

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/files/file_path.h"
#include "platform/base/functional/callback.h"
#include "platform/base/memory/ref_counted.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/values.h"
#include "platform/content/public/browser/web_contents_observer.h"
#include "platform/mojo/core/handle.h"
#include "platform/network/url/gurl.h"

namespace content {

class WebContents;

class DevToolsAgentHostClient;
class DevToolsSocketFactory;
class RenderFrameHost;

// A developer-tools target: pages, one per contents, made on first ask and
// kept with it; a service worker's while its version lives, running or not;
// a dedicated worker's while its renderer says it runs; shared-worker
// targets only as tests make them (no shared worker runs on this build). The
// registry finds targets by id for as long as someone holds them. Clients
// attach, each with a session of its own: what V8's inspector answers goes to
// the main frame's renderer (a worker's own thread for workers), the rest
// (Target, Page, Inspector, Browser) the host answers itself, once the
// embedder's delegate has seen it. A page's client reaches worker targets in
// flattened child sessions. UI thread.
class DevToolsAgentHost : public base::RefCounted<DevToolsAgentHost>,
                          public WebContentsObserver {
 public:
  // The target type of pages.
  static constexpr char kTypePage[] = "page";
  static constexpr char kTypeSharedWorker[] = "shared_worker";
  static constexpr char kTypeServiceWorker[] = "service_worker";
  static constexpr char kTypeWorker[] = "worker";

  // The target with `id`; null for none.
  static scoped_refptr<DevToolsAgentHost> GetForId(const std::string& id);
  // The page target of `web_contents`, made on first ask; null for null.
  static scoped_refptr<DevToolsAgentHost> GetOrCreateFor(
      WebContents* web_contents);
  // Every target, in the order they were made.
  static std::vector<scoped_refptr<DevToolsAgentHost>> GetAll();
  // Told of every target made and destroyed; must not hold a reference to
  // a target it is told is being destroyed.
  class Observer {
   public:
    virtual ~Observer() = default;
    virtual void DevToolsAgentHostCreated(DevToolsAgentHost* /*host*/) {}
    virtual void DevToolsAgentHostDestroyed(DevToolsAgentHost* /*host*/) {}
    // A worker target's facts changed (a first client attached, or the
    // last one went).
    virtual void DevToolsAgentHostChanged(DevToolsAgentHost* /*host*/) {}
  };
  static void AddObserver(Observer* observer);
  static void RemoveObserver(Observer* observer);

  // Whether a target with `id` lives; any thread.
  static bool IsKnownIdFromAnyThread(const std::string& id);

  DevToolsAgentHost(const DevToolsAgentHost&) = delete;
  DevToolsAgentHost& operator=(const DevToolsAgentHost&) = delete;

  const std::string& GetId() const { return id_; }
  const std::string& GetType() const { return type_; }
  // The inspected contents' committed URL (empty once it is gone), or a
  // worker's script URL.
  GURL GetURL() const;
  // The inspected contents; null once it is gone.
  WebContents* GetWebContents() const { return web_contents(); }
  std::string GetTitle() const;

  // The protocol version this build speaks.
  static const char* GetProtocolVersion();
  // What `Browser.getVersion` answers.
  static std::string GetBrowserVersionJson();

  // The remote-debugging server on the factory's socket: HTTP discovery
  // and a WebSocket client per connection, on a thread of its own. The
  // port and the browser target's path go into "DevToolsActivePort" in
  // `output_directory` (none when empty). At most one runs; a socket the
  // factory cannot make prints one line and leaves no server.
  static void StartRemoteDebuggingServer(
      std::unique_ptr<DevToolsSocketFactory> factory,
      const base::FilePath& output_directory,
      const base::FilePath& frontend_directory);
  static void StopRemoteDebuggingServer();

  // False when `client` is attached already.
  bool AttachClient(DevToolsAgentHostClient* client);
  // False when `client` was not attached. Tells the client nothing.
  bool DetachClient(DevToolsAgentHostClient* client);
  // Whether any client is attached.
  bool IsAttached() const { return !sessions_.empty(); }
  // One UTF-8 protocol message of `client` (ignored when not attached).
  void DispatchProtocolMessage(DevToolsAgentHostClient* client,
                               std::string_view message);
  // Leaves the inspected contents (the sessions stay, waiting) and
  // inspects `web_contents` instead.
  void DisconnectWebContents();
  void ConnectWebContents(WebContents* web_contents);
  bool IsInspectingCurrentMainFrame(RenderFrameHost* frame) const;

  // Hands a session's pipe to the worker's engine; false (the pipe
  // dropped) while the worker does not run.
  using WorkerSessionBinder =
      base::RepeatingCallback<bool(mojo::ScopedMessagePipeHandle pipe)>;
  // A worker target of `type` whose script is `url`, with no contents;
  // listed while held, titled `title` (none when empty). Without a binder
  // nothing answers its sessions' engine commands.
  static scoped_refptr<DevToolsAgentHost> CreateForWorker(
      const std::string& type,
      const GURL& url,
      WorkerSessionBinder binder = {},
      const std::string& title = std::string());
  // The target's worker runs: sessions without an engine session get one.
  void WorkerStarted();
  // The target's worker stopped: its sessions stay, commands waiting on
  // the engine fail.
  void WorkerStopped();
  // The target's worker ended: commands waiting on its engine fail, and
  // its clients hear it closed and go.
  void WorkerEnded();
  // A dedicated worker of a frame of `contents` started: the sessions of
  // its page that auto-attach get a child session on `worker`. A worker
  // `waiting` for a debugger that none of them will run runs now.
  static void DedicatedWorkerStarted(WebContents* contents,
                                     scoped_refptr<DevToolsAgentHost> worker,
                                     bool waiting);

#if defined(VIREO_TESTING)
  // Every message clients dispatched, in order.
  const std::vector<std::string>& journal() const {
    return journal_;
  }
  // Sees each client message first: returns true when it took it (holding
  // it, or answering with `InjectForTesting`).
  using Responder = base::RepeatingCallback<bool(DevToolsAgentHost* host,
                                                 DevToolsAgentHostClient*,
                                                 const std::string& message)>;
  void SetResponderForTesting(Responder responder) {
    responder_ = std::move(responder);
  }
  void InjectForTesting(DevToolsAgentHostClient* client,
                        const std::string& message);
  // Closes the host as when its contents goes.
  void CloseForTesting() {
    CloseAll();
  }
  // A worker target of `type` whose script is `url`, with no contents;
  // listed while held.
  static scoped_refptr<DevToolsAgentHost> CreateWorkerForTesting(
      const std::string& type,
      const GURL& url);
#endif

 private:
  friend class base::RefCounted<DevToolsAgentHost>;
  struct Session;

  explicit DevToolsAgentHost(WebContents* web_contents);
  DevToolsAgentHost(std::string type,
                    GURL worker_url,
                    WorkerSessionBinder binder,
                    std::string title);
  ~DevToolsAgentHost() override;

  // WebContentsObserver:
  void RenderFrameHostChanged(RenderFrameHost* old_frame,
                              RenderFrameHost* new_frame) override;
  void DidStartLoading() override;
  void DidStopLoading() override;
  void DidFinishNavigation(NavigationHandle* navigation) override;
  void DOMContentLoaded(RenderFrameHost* frame) override;
  void DidFinishLoad(RenderFrameHost* frame, const GURL& url) override;
  void PrimaryMainFrameRenderProcessGone(TerminationStatus status) override;
  void WebContentsDestroyed() override;

  Session* FindSession(DevToolsAgentHostClient* client) const;
  void HandleMessage(DevToolsAgentHostClient* client, std::string message);
  // Answers the host's own domains; false for a method it does not know.
  bool AnswerOwn(Session* session,
                 int id,
                 const std::string& method,
                 const void* params);
  void SendToRenderer(Session* session, int id, const std::string& message);
  bool BindRenderer(Session* session);
  // The session's new pipe, its connect message written and its end
  // watched; the other end for the engine.
  mojo::ScopedMessagePipeHandle OpenRendererPipe(Session* session);
  // Commands for child sessions on worker targets; false when `method`
  // is none.
  bool HandleChildCommand(Session* session,
                          int id,
                          const std::string& method,
                          const base::Value::Dict& command);
  void UnbindRenderer(Session* session);
  // Binds every session not bound to the current main frame to it.
  void FollowMainFrame();
  void OnRendererReadable(DevToolsAgentHostClient* client);
  void Send(DevToolsAgentHostClient* client, std::string_view message);
  void SendPageEvent(const std::string& method, const std::string& params);
  // Fails every command waiting on the renderer with `text`.
  void FailWaiting(Session* session, const std::string& text);
  std::string MainFrameId() const;
  void CloseAll();
  // `Target.setAutoAttach` of a page's session.
  void SetAutoAttach(Session* session, int id, const base::Value::Dict* params);
  // Child sessions for `session` on the page's dedicated workers it has
  // none on yet; true when it made one on a worker told `waiting`.
  bool AutoAttach(Session* session,
                  const std::vector<scoped_refptr<DevToolsAgentHost>>& workers,
                  bool waiting);
  // Tells the session's renderer whether its page's new workers wait.
  void SendWorkersWait(Session* session);
  void NotifyChanged();

  const std::string id_;
  const std::string type_;
  const GURL worker_url_;
  const WorkerSessionBinder worker_binder_;
  const std::string worker_title_;
  std::vector<std::unique_ptr<Session>> sessions_;
#if defined(VIREO_TESTING)
  std::vector<std::string> journal_;
  Responder responder_;
#endif
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_DEVTOOLS_AGENT_HOST_H_
