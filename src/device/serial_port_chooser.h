#ifndef SRC_DEVICE_SERIAL_PORT_CHOOSER_H_
#define SRC_DEVICE_SERIAL_PORT_CHOOSER_H_

#include <string>
#include <vector>

#include "platform/base/memory/weak_ptr.h"
#include "platform/content/public/browser/serial_delegate.h"
#include "platform/content/public/browser/web_contents_observer.h"
#include "platform/device/bluetooth_adapter.h"
#include "platform/network/url/origin.h"
#include "src/device/serial_port_context.h"

namespace content {
class WebContents;
}

namespace vireo {

class DeviceChooserDelegate;

// Whether `port` passes the filters of a request and the Bluetooth rule
// (no service class, the serial-port profile's, or one of `allowed_ids`).
bool SerialPortMatchesRequest(
    const device::mojom::SerialPortInfo& port,
    const std::vector<blink::mojom::SerialPortFilter>& filters,
    const std::vector<std::string>& allowed_ids);
// Ascending by the paths' base names, in UTF-16 code units.
void SortPortsByName(std::vector<device::mojom::SerialPortInfo>& ports);

// One frame's open port request: offers the application the ports the
// page may see on the session's select-serial-port event, keeps the offer
// current while the application chooses, and answers the page once (with
// no port when destroyed unanswered). Owned by the delegate. UI thread
// only.
class SerialPortChooser : public SerialPortContext::PortObserver,
                          public device::BluetoothAdapter::Observer,
                          public content::WebContentsObserver {
 public:
  SerialPortChooser(content::RenderFrameHost* frame,
                    std::vector<blink::mojom::SerialPortFilter> filters,
                    std::vector<std::string> allowed_ids,
                    content::SerialDelegate::ChooserCallback callback,
                    content::WebContents* web_contents,
                    base::WeakPtr<DeviceChooserDelegate> delegate);
  SerialPortChooser(const SerialPortChooser&) = delete;
  SerialPortChooser& operator=(const SerialPortChooser&) = delete;
  ~SerialPortChooser() override;

  bool ShouldShowPort(const device::mojom::SerialPortInfo& port);

  // SerialPortContext::PortObserver:
  void OnPortAdded(const device::mojom::SerialPortInfo& port) override;
  void OnPortRemoved(const device::mojom::SerialPortInfo& port) override;
  void OnContextShutdown() override;

  // device::BluetoothAdapter::Observer:
  void AdapterPoweredChanged(device::BluetoothAdapter* adapter,
                             bool powered) override;

  // content::WebContentsObserver: the request ends with its frame.
  void RenderFrameDeleted(content::RenderFrameHost* frame) override;
  void WebContentsDestroyed() override;

 private:
  void GetPorts();
  void OnAdapter(base::WeakPtr<device::BluetoothAdapter> adapter);
  void OnPortList(std::vector<device::mojom::SerialPortInfo> ports);
  void OnPortSelected(const std::string& id);
  void Answer(device::mojom::SerialPortInfoPtr port);
  bool EmitPortEvent(const char* name,
                     const device::mojom::SerialPortInfo& port);
  content::RenderFrameHost* GetFrame() const;
  void StopObserving();

  base::WeakPtr<content::WebContents> web_contents_;
  std::vector<blink::mojom::SerialPortFilter> filters_;
  std::vector<std::string> allowed_ids_;
  content::SerialDelegate::ChooserCallback callback_;
  int frame_process_id_;
  int frame_routing_id_;
  url::Origin origin_;
  base::WeakPtr<SerialPortContext> context_;
  bool observing_context_ = false;
  std::vector<device::mojom::SerialPortInfo> candidates_;
  base::WeakPtr<device::BluetoothAdapter> adapter_;
  bool observing_adapter_ = false;
  base::WeakPtr<DeviceChooserDelegate> delegate_;
  // The delegate's key of this chooser; never dereferenced.
  const content::RenderFrameHost* const frame_key_;
  base::WeakPtrFactory<SerialPortChooser> weak_factory_{this};
};

}  // namespace vireo

#endif  // SRC_DEVICE_SERIAL_PORT_CHOOSER_H_
