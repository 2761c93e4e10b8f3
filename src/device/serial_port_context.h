#ifndef SRC_DEVICE_SERIAL_PORT_CONTEXT_H_
#define SRC_DEVICE_SERIAL_PORT_CONTEXT_H_

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/base/memory/raw_ptr.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/base/observer_list.h"
#include "platform/base/observer_list_types.h"
#include "platform/base/unguessable_token.h"
#include "platform/base/values.h"
#include "platform/content/public/browser/browser_context.h"
#include "platform/device/serial_port_manager.h"
#include "platform/network/url/origin.h"

namespace content {
class RenderFrameHost;
}

namespace vireo {

// Whether a grant of the port can outlive this run: it has a name and
// either a Bluetooth service class with a path or a device instance id.
bool CanRememberSerialPort(const device::mojom::SerialPortInfo& port);
// What the device hook and the stored grants see of a port.
base::Value::Dict SerialPortToPermissionObject(
    const device::mojom::SerialPortInfo& port);

// What one browser context knows of serial ports: the listed ports, the
// grants of this run, and who wants to hear ports come and go. A keyed
// service of its context. UI thread only.
class SerialPortContext : public content::KeyedService,
                          public device::mojom::SerialPortManagerClient {
 public:
  class PortObserver : public base::CheckedObserver {
   public:
    virtual void OnPortAdded(const device::mojom::SerialPortInfo& /*port*/) {}
    virtual void OnPortRemoved(const device::mojom::SerialPortInfo& /*port*/) {}
    virtual void OnPortManagerConnectionError() {}
    virtual void OnContextShutdown() {}
  };

  // Made on first use; null once the context's services are gone.
  static SerialPortContext* FromBrowserContext(
      content::BrowserContext* browser_context);

  explicit SerialPortContext(content::BrowserContext* browser_context);
  SerialPortContext(const SerialPortContext&) = delete;
  SerialPortContext& operator=(const SerialPortContext&) = delete;
  // Tells every observer first.
  ~SerialPortContext() override;

  bool HasPortPermission(const url::Origin& origin,
                         const device::mojom::SerialPortInfo& port,
                         content::RenderFrameHost* frame);
  // For this run, and recorded with the context when it can be remembered.
  void GrantPortPermission(const url::Origin& origin,
                           const device::mojom::SerialPortInfo& port,
                           content::RenderFrameHost* frame);
  // The page gave the port up: both kinds of grant go.
  void RevokePortPermissionWebInitiated(const url::Origin& origin,
                                        const base::UnguessableToken& token);
  // Null for a port not listed.
  const device::mojom::SerialPortInfo* GetPortInfo(
      const base::UnguessableToken& token);
  device::SerialPortManager* GetPortManager();
  // Binds the manager's client side when it is not bound yet.
  void EnsurePortManager();
  void CachePorts(std::vector<device::mojom::SerialPortInfo> ports);

  void AddPortObserver(PortObserver* observer);
  void RemovePortObserver(PortObserver* observer);
  base::WeakPtr<SerialPortContext> GetWeakPointer() {
    return weak_factory_.GetWeakPtr();
  }
  static device::mojom::SerialPortInfoPtr ClonePortRecord(
      const device::mojom::SerialPortInfo& port);

  // content::KeyedService:
  void Shutdown() override;

  // device::mojom::SerialPortManagerClient:
  void OnPortAdded(const device::mojom::SerialPortInfo& port) override;
  void OnPortRemoved(const device::mojom::SerialPortInfo& port) override;
  void OnPortManagerConnectionLost() override;

 private:
  void NotifyShutdown();

  bool port_list_received_ = false;
  std::map<std::string, std::set<base::UnguessableToken>> ephemeral_grants_;
  std::map<base::UnguessableToken, device::mojom::SerialPortInfoPtr> ports_;
  bool bound_ = false;
  base::ObserverList<PortObserver> observers_;
  bool shut_down_ = false;
  const raw_ptr<content::BrowserContext> browser_context_;
  base::WeakPtrFactory<SerialPortContext> weak_factory_{this};
};

}  // namespace vireo

#endif  // SRC_DEVICE_SERIAL_PORT_CONTEXT_H_
