#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_SERIAL_DELEGATE_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_SERIAL_DELEGATE_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/base/observer_list_types.h"
#include "platform/base/unguessable_token.h"
#include "platform/device/serial_port_manager.h"

namespace blink::mojom {

// One filter of a page's port request: a Bluetooth service class, or USB
// ids (a product id only with a vendor id).
struct SerialPortFilter {
  std::optional<uint16_t> vendor_id;
  std::optional<uint16_t> product_id;
  std::optional<std::string> bluetooth_service_class_id;
};

}  // namespace blink::mojom

namespace content {

class RenderFrameHost;

// What the engine shows while a page chooses a port; the embedder may give
// none and keep its own.
class SerialChooser {
 public:
  virtual ~SerialChooser() = default;
};

// The embedder's answers to the page-facing serial service.
class SerialDelegate {
 public:
  // Port notices of the machine.
  class Observer : public base::CheckedObserver {
   public:
    virtual void OnPortAdded(const device::mojom::SerialPortInfo& port) = 0;
    virtual void OnPortRemoved(const device::mojom::SerialPortInfo& port) = 0;
    virtual void OnPortManagerConnectionError() = 0;
  };

  // Runs once, with the chosen port or none.
  using ChooserCallback =
      base::OnceCallback<void(device::mojom::SerialPortInfoPtr)>;

  virtual ~SerialDelegate() = default;

  virtual std::unique_ptr<SerialChooser> RunChooser(
      RenderFrameHost* frame,
      std::vector<blink::mojom::SerialPortFilter> filters,
      std::vector<std::string> allowed_bluetooth_service_class_ids,
      ChooserCallback callback) = 0;
  virtual bool CanRequestPortPermission(RenderFrameHost* frame) = 0;
  virtual bool HasPortPermission(RenderFrameHost* frame,
                                 const device::mojom::SerialPortInfo& port) = 0;
  // The page gave the port up itself.
  virtual void RevokePortPermissionWebInitiated(
      RenderFrameHost* frame,
      const base::UnguessableToken& token) = 0;
  // Null for a port not listed.
  virtual const device::mojom::SerialPortInfo* GetPortInfo(
      RenderFrameHost* frame,
      const base::UnguessableToken& token) = 0;
  virtual device::SerialPortManager* GetPortManager(RenderFrameHost* frame) = 0;
  virtual void AddObserver(RenderFrameHost* frame, Observer* observer) = 0;
  virtual void RemoveObserver(RenderFrameHost* frame, Observer* observer) = 0;
};

// The switch that shows and permits blocklisted ports.
inline constexpr char kDisableSerialBlocklistSwitch[] =
    "disable-serial-blocklist";

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_SERIAL_DELEGATE_H_
