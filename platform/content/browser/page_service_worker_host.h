#ifndef PLATFORM_CONTENT_BROWSER_PAGE_SERVICE_WORKER_HOST_H_
#define PLATFORM_CONTENT_BROWSER_PAGE_SERVICE_WORKER_HOST_H_

#include <list>
#include <memory>
#include <string>

#include "platform/base/memory/weak_ptr.h"
#include "platform/blink/public/common/service_worker/page_service_worker_host_ipc.h"
#include "platform/mojo/bindings/pending.h"
#include "platform/mojo/bindings/receiver.h"
#include "platform/mojo/bindings/remote.h"
#include "platform/network/public/cpp/simple_url_loader.h"
#include "platform/network/public/mojom/url_loader.h"
#include "platform/network/url/gurl.h"

namespace content {

class RenderFrameHost;
class ServiceWorkerContext;

// A frame's page registering and looking up the service workers of its
// partition, browser end. The page's origin is the frame's committed one:
// a script or scope of another origin is refused before anything is
// fetched. The script is fetched through the partition's network and
// handed to the partition's context, whose rules apply. Owned by its
// frame host; UI thread.
class PageServiceWorkerHostImpl : public blink::mojom::PageServiceWorkerHost {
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

 private:
  struct Fetch;

  // The frame's partition's context; null once the frame is gone.
  ServiceWorkerContext* Context() const;
  void OnScriptFetched(Fetch* fetch, std::unique_ptr<std::string> body);

  const int process_id_;
  const int routing_id_;
  std::list<std::unique_ptr<Fetch>> fetches_;
  mojo::Receiver<blink::mojom::PageServiceWorkerHost> receiver_{this};
  base::WeakPtrFactory<PageServiceWorkerHostImpl> weak_factory_{this};
};

}  // namespace content

#endif  // PLATFORM_CONTENT_BROWSER_PAGE_SERVICE_WORKER_HOST_H_
