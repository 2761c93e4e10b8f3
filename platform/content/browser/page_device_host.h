#ifndef PLATFORM_CONTENT_BROWSER_PAGE_DEVICE_HOST_H_
#define PLATFORM_CONTENT_BROWSER_PAGE_DEVICE_HOST_H_

#include <cstdint>
#include <string>

#include "platform/base/memory/weak_ptr.h"
#include "platform/blink/public/common/devices/page_device_service_ipc.h"
#include "platform/mojo/bindings/pending.h"
#include "platform/mojo/bindings/receiver.h"

namespace content {

class RenderFrameHost;

// A frame's serial, USB and Bluetooth requests, browser end: each goes to
// the frame's page-side device functions, which ask the embedder. The
// origin and the activation are the frame's own, whatever the page says.
// Owned by its frame host; UI thread.
class PageDeviceHost : public blink::mojom::PageDeviceService {
 public:
  PageDeviceHost(
      RenderFrameHost* frame,
      mojo::PendingReceiver<blink::mojom::PageDeviceService> receiver);
  PageDeviceHost(const PageDeviceHost&) = delete;
  PageDeviceHost& operator=(const PageDeviceHost&) = delete;
  ~PageDeviceHost() override;

  // blink::mojom::PageDeviceService:
  void Call(uint32_t kind,
            const std::string& options,
            CallCallback callback) override;

 private:
  const int process_id_;
  const int routing_id_;
  mojo::Receiver<blink::mojom::PageDeviceService> receiver_{this};
  base::WeakPtrFactory<PageDeviceHost> weak_factory_{this};
};

}  // namespace content

#endif  // PLATFORM_CONTENT_BROWSER_PAGE_DEVICE_HOST_H_
