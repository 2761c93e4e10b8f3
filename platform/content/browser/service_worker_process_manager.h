#ifndef PLATFORM_CONTENT_BROWSER_SERVICE_WORKER_PROCESS_MANAGER_H_
#define PLATFORM_CONTENT_BROWSER_SERVICE_WORKER_PROCESS_MANAGER_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/content/common/embedded_worker_ipc.h"
#include "platform/content/public/browser/render_process_host_observer.h"
#include "platform/content/public/browser/service_worker_context.h"
#include "platform/mojo/bindings/binder_map_with_context.h"
#include "platform/mojo/bindings/receiver.h"
#include "platform/mojo/bindings/remote.h"

namespace mojo {
class AssociatedInterfaceChannel;
}  // namespace mojo

namespace content {

class BrowserContext;
class RenderProcessHostImpl;

// Runs a partition's service workers in renderer children: one child per
// origin of their scopes, a running page's child of the site where there is
// one, else one started with the first of its workers; each worker on a
// thread of its own there. A worker's requests for the
// browser's associated interfaces reach the binders the browser client
// registers for it, over a channel of the worker's own; its requests with
// pipes of their own reach the browser client's broker binders for it. UI
// thread.
class ServiceWorkerProcessManager : public ServiceWorkerHost,
                                    public RenderProcessHostObserver {
 public:
  ServiceWorkerProcessManager(BrowserContext* browser_context,
                              ServiceWorkerContext* context);
  ServiceWorkerProcessManager(const ServiceWorkerProcessManager&) = delete;
  ServiceWorkerProcessManager& operator=(const ServiceWorkerProcessManager&) =
      delete;
  ~ServiceWorkerProcessManager() override;

  // ServiceWorkerHost:
  void StartWorker(
      const ServiceWorkerVersionInfo& version,
      base::OnceCallback<void(bool started, int process_id)> done) override;
  void StopWorker(int64_t version_id, base::OnceClosure done) override;
  void GetRemoteInterface(int64_t version_id,
                          const std::string& name,
                          mojo::ScopedMessagePipeHandle pipe) override;
  void DispatchEvent(int64_t version_id,
                     ServiceWorkerEvent event,
                     base::OnceCallback<void(bool)> done) override;

  // RenderProcessHostObserver:
  void RenderProcessExited(RenderProcessHost* host,
                           const ChildProcessTerminationInfo& info) override;
  void RenderProcessHostDestroyed(RenderProcessHost* host) override;

  // Hands a BroadcastChannel message to the running service workers of
  // `origin` (serialized) in `session`, but the one `sender` names.
  static void DeliverBroadcast(BrowserContext* session,
                               const std::string& origin,
                               const std::string& name,
                               const std::string& data,
                               int64_t sender = -1);

 private:
  class Process;
  struct Worker {
    ServiceWorkerVersionInfo info;
    Process* process = nullptr;
    base::OnceCallback<void(bool, int)> start_done;
    base::OnceClosure stop_done;
    std::unique_ptr<mojo::AssociatedInterfaceChannel> channel;
    // The browser's interfaces the worker asks for with pipes of their
    // own, filled when it first asks.
    std::unique_ptr<mojo::BinderMapWithContext<const ServiceWorkerVersionInfo&>>
        broker_binders;
    // Dispatched events by id, until they finish.
    std::map<uint32_t, base::OnceCallback<void(bool)>> events;
    uint32_t next_event_id = 1;
  };

  Process* ProcessFor(const GURL& scope);
  void OnNotice(Process* process, mojom::EmbeddedWorkerMessage message);
  void BindWorkerChannel(Worker* worker, mojo::ScopedMessagePipeHandle pipe);
  void EndWorker(int64_t version_id, bool gone);

  BrowserContext* const browser_context_;
  ServiceWorkerContext* const context_;  // Owns this.
  std::map<std::string, std::unique_ptr<Process>> processes_;
  std::map<int64_t, Worker> workers_;
  base::WeakPtrFactory<ServiceWorkerProcessManager> weak_factory_{this};
};

}  // namespace content

#endif  // PLATFORM_CONTENT_BROWSER_SERVICE_WORKER_PROCESS_MANAGER_H_
