#ifndef PLATFORM_CONTENT_BROWSER_SHARED_WORKER_HUB_H_
#define PLATFORM_CONTENT_BROWSER_SHARED_WORKER_HUB_H_

#include <cstdint>
#include <string>

#include "platform/blink/public/common/worker/shared_worker_connector_ipc.h"
#include "platform/mojo/bindings/pending.h"
#include "platform/mojo/bindings/receiver.h"
#include "platform/mojo/bindings/remote.h"

namespace content {

class RenderFrameHost;

// A document's shared-worker connections, browser end. Every connection
// names the document's frame's committed origin, never the document's own
// word: a script of another origin, or an opaque origin, is refused. The
// workers themselves (one per session, origin, script URL and name, each
// in a renderer child of its own) are kept by the hub behind this; a
// worker ends once no document that connected to it is left. Owned by its
// frame host; UI thread.
class SharedWorkerConnectorImpl : public blink::mojom::SharedWorkerConnector {
 public:
  SharedWorkerConnectorImpl(
      RenderFrameHost* frame,
      mojo::PendingReceiver<blink::mojom::SharedWorkerConnector> receiver);
  SharedWorkerConnectorImpl(const SharedWorkerConnectorImpl&) = delete;
  SharedWorkerConnectorImpl& operator=(const SharedWorkerConnectorImpl&) =
      delete;
  ~SharedWorkerConnectorImpl() override;

  // blink::mojom::SharedWorkerConnector:
  void Deliver(blink::mojom::SharedWorkerMessage message) override;

  // Tells the document that connection `id` failed.
  void Fail(uint32_t id, uint32_t status, const std::string& why);

  // The document's frame, while it lives.
  RenderFrameHost* frame() const;

 private:
  void Drop();

  const int process_id_;
  const int routing_id_;
  mojo::Receiver<blink::mojom::SharedWorkerConnector> receiver_{this};
  mojo::Remote<blink::mojom::SharedWorkerConnector> page_;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_BROWSER_SHARED_WORKER_HUB_H_
