#ifndef SRC_DEVICE_DEVICE_CHOOSER_DELEGATE_H_
#define SRC_DEVICE_DEVICE_CHOOSER_DELEGATE_H_

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/memory/weak_ptr.h"
#include "platform/base/observer_list.h"
#include "platform/content/public/browser/serial_delegate.h"
#include "src/device/serial_port_context.h"

namespace vireo {

class SerialPortChooser;

// The runtime's answers to pages' serial-port requests: permissions
// through each context's `SerialPortContext`, choices through one chooser
// per frame, and port notices relayed to the engine. The ports are the
// machine's, so the delegate observes the context of the first frame that
// registers an observer. Owned by the browser client. UI thread only.
class DeviceChooserDelegate : public content::SerialDelegate,
                              public SerialPortContext::PortObserver {
 public:
  DeviceChooserDelegate();
  DeviceChooserDelegate(const DeviceChooserDelegate&) = delete;
  DeviceChooserDelegate& operator=(const DeviceChooserDelegate&) = delete;
  ~DeviceChooserDelegate() override;

  // content::SerialDelegate:
  std::unique_ptr<content::SerialChooser> RunChooser(
      content::RenderFrameHost* frame,
      std::vector<blink::mojom::SerialPortFilter> filters,
      std::vector<std::string> allowed_bluetooth_service_class_ids,
      ChooserCallback callback) override;
  bool CanRequestPortPermission(content::RenderFrameHost* frame) override;
  bool HasPortPermission(content::RenderFrameHost* frame,
                         const device::mojom::SerialPortInfo& port) override;
  void RevokePortPermissionWebInitiated(
      content::RenderFrameHost* frame,
      const base::UnguessableToken& token) override;
  const device::mojom::SerialPortInfo* GetPortInfo(
      content::RenderFrameHost* frame,
      const base::UnguessableToken& token) override;
  device::SerialPortManager* GetPortManager(
      content::RenderFrameHost* frame) override;
  void AddObserver(content::RenderFrameHost* frame,
                   Observer* observer) override;
  void RemoveObserver(content::RenderFrameHost* frame,
                      Observer* observer) override;

  // Destroys the frame's chooser, if any, which answers with no port.
  void DropChooser(content::RenderFrameHost* frame);

  // SerialPortContext::PortObserver:
  void OnPortAdded(const device::mojom::SerialPortInfo& port) override;
  void OnPortRemoved(const device::mojom::SerialPortInfo& port) override;
  void OnPortManagerConnectionError() override;
  void OnContextShutdown() override;

 private:
  void StopObservingContext();

  base::WeakPtr<SerialPortContext> observed_context_;
  base::ObserverList<Observer> observers_;
  std::map<content::RenderFrameHost*, std::unique_ptr<SerialPortChooser>>
      choosers_;
  base::WeakPtrFactory<DeviceChooserDelegate> weak_factory_{this};
};

}  // namespace vireo

#endif  // SRC_DEVICE_DEVICE_CHOOSER_DELEGATE_H_
