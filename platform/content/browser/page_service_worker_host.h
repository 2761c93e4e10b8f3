#ifndef PLATFORM_CONTENT_BROWSER_PAGE_SERVICE_WORKER_HOST_H_
#define PLATFORM_CONTENT_BROWSER_PAGE_SERVICE_WORKER_HOST_H_

#include <deque>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/memory/weak_ptr.h"
#include "platform/blink/public/common/service_worker/page_service_worker_host_ipc.h"
#include "platform/content/public/browser/service_worker_context.h"
#include "platform/mojo/bindings/pending.h"
#include "platform/mojo/bindings/receiver.h"
#include "platform/mojo/bindings/remote.h"
#include "platform/network/public/cpp/simple_url_loader.h"
#include "platform/network/public/mojom/url_loader.h"
#include "platform/network/url/gurl.h"
#include "platform/network/url/origin.h"

namespace content {

class RenderFrameHost;

// A frame's page registering and looking up the service workers of its
// partition, browser end. The page's origin is the frame's committed one:
// a script or scope of another origin is refused before anything is
// fetched. The script is fetched through the partition's network and
// handed to the partition's context, whose rules apply. A page unregisters,
// updates and messages only registrations of its own origin, and hears
// only their changes. Owned by its frame host; UI thread.
class PageServiceWorkerHostImpl : public blink::mojom::PageServiceWorkerHost,
                                  public ServiceWorkerContextObserver {
 public:
  PageServiceWorkerHostImpl(
      RenderFrameHost* frame,
      mojo::PendingReceiver<blink::mojom::PageServiceWorkerHost> receiver);
  PageServiceWorkerHostImpl(const PageServiceWorkerHostImpl&) = delete;
  PageServiceWorkerHostImpl& operator=(const PageServiceWorkerHostImpl&) =
      delete;
  ~PageServiceWorkerHostImpl() override;

  // blink::mojom::PageServiceWorkerHost:
  void Register(const std::string& script_url,
                const std::string& scope,
                Callback callback) override;
  void GetRegistration(const std::string& client_url,
                       Callback callback) override;
  void GetRegistrations(Callback callback) override;
  void Unregister(const std::string& scope, Callback callback) override;
  void Update(const std::string& scope, Callback callback) override;
  void Watch(Callback callback) override;
  void PostMessage(int64_t version_id,
                   const std::string& data,
                   std::vector<mojo::ScopedMessagePipeHandle> ports) override;

  // ServiceWorkerContextObserver:
  void OnVersionStateChanged(int64_t version_id,
                             const GURL& scope,
                             ServiceWorkerVersionStatus status) override;
  void OnRegistrationUpdateFound(const GURL& scope) override;
  void OnRegistrationDeleted(const GURL& scope) override;

 private:
  struct Fetch;

  // The frame's partition's context; null once the frame is gone.
  ServiceWorkerContext* Context() const;
  // Fetches the script, then registers it, or updates `scope` with it.
  void FetchScript(RenderFrameHost* frame,
                   const GURL& scope,
                   const GURL& script_url,
                   bool update,
                   const std::string& prefix,
                   Callback callback);
  void OnScriptFetched(Fetch* fetch, std::unique_ptr<std::string> body);
  // Answers after the changes the page has not heard yet.
  void Reply(Callback callback,
             uint32_t status,
             std::vector<std::string> values);
  void AddChange(const std::string& what,
                 int64_t version_id,
                 const std::string& state,
                 const GURL& scope,
                 bool gone);
  void FlushChanges();

  const int process_id_;
  const int routing_id_;
  // This page as a worker's message source knows it.
  const std::string client_id_;
  std::list<std::unique_ptr<Fetch>> fetches_;
  // A change the page has not heard yet, or an answer held back behind
  // such changes: an answer never overtakes an older change.
  struct Pending {
    std::vector<std::string> change;
    base::OnceClosure reply;
  };
  // The watch: from its first call, the page's origin then, what waits in
  // order, and the call waiting for changes.
  bool watching_ = false;
  url::Origin watched_origin_;
  base::WeakPtr<ServiceWorkerContext> watched_context_;
  std::deque<Pending> pending_;
  Callback watch_;
  mojo::Receiver<blink::mojom::PageServiceWorkerHost> receiver_{this};
  base::WeakPtrFactory<PageServiceWorkerHostImpl> weak_factory_{this};
};

}  // namespace content

#endif  // PLATFORM_CONTENT_BROWSER_PAGE_SERVICE_WORKER_HOST_H_
