#ifndef PLATFORM_CONTENT_BROWSER_PAGE_DEVICE_HOST_H_
#define PLATFORM_CONTENT_BROWSER_PAGE_DEVICE_HOST_H_

#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/base/memory/weak_ptr.h"
#include "platform/blink/public/common/devices/page_device_service_ipc.h"
#include "platform/mojo/bindings/pending.h"
#include "platform/mojo/bindings/receiver.h"

namespace device::mojom {
struct HidDeviceInfo;
}  // namespace device::mojom

namespace content {

class HidDeviceWatch;
class RenderFrameHost;

// A frame's serial, USB, HID and Bluetooth requests, browser end: each goes to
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
  // Interfaces the page holds objects of: only those disconnect.
  void NoteHidDevices(const std::vector<device::mojom::HidDeviceInfo>& devices);
  void OnHidDevice(bool connected, const device::mojom::HidDeviceInfo& device);
  void AnswerHidEvent();

  const int process_id_;
  const int routing_id_;
  std::set<std::string> known_hid_devices_;
  // Made on the page's first wait for an event.
  std::unique_ptr<HidDeviceWatch> hid_watch_;
  std::deque<std::string> hid_events_;
  CallCallback hid_event_waiter_;
  mojo::Receiver<blink::mojom::PageDeviceService> receiver_{this};
  base::WeakPtrFactory<PageDeviceHost> weak_factory_{this};
};

}  // namespace content

#endif  // PLATFORM_CONTENT_BROWSER_PAGE_DEVICE_HOST_H_
