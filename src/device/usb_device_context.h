#ifndef SRC_DEVICE_USB_DEVICE_CONTEXT_H_
#define SRC_DEVICE_USB_DEVICE_CONTEXT_H_

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/base/memory/raw_ptr.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/base/observer_list.h"
#include "platform/base/observer_list_types.h"
#include "platform/base/values.h"
#include "platform/content/public/browser/browser_context.h"
#include "platform/device/usb_device_manager.h"
#include "platform/network/url/origin.h"

namespace vireo {

// What the session's hooks and events see of a device.
base::Value::Dict UsbDeviceToDictionary(
    const device::mojom::UsbDeviceInfo& device);
// The members of a device record in the order scripts see them.
extern const char* const kUsbDeviceMemberOrder[15];
// False for a device that has no configuration, or whose every interface
// offers mass storage: pages never see those.
bool UsbDeviceCounts(const device::mojom::UsbDeviceInfo& device);

// The USB state of one browser context: the devices the device service
// reported, list requests waiting for the first enumeration, this run's
// grants, and who wants to hear devices come and go. A keyed service of
// its context. UI thread only.
class UsbDeviceContext : public content::KeyedService,
                         public device::mojom::UsbDeviceManagerClient {
 public:
  class ContextObserver : public base::CheckedObserver {
   public:
    virtual void OnDeviceAdded(const device::mojom::UsbDeviceInfo& /*device*/) {
    }
    virtual void OnDeviceRemoved(
        const device::mojom::UsbDeviceInfo& /*device*/) {}
    virtual void OnDeviceManagerConnectionError() {}
    virtual void OnContextShutdown() {}
  };

  using DevicesCallback =
      base::OnceCallback<void(std::vector<device::mojom::UsbDeviceInfo>)>;

  explicit UsbDeviceContext(content::BrowserContext* browser_context);
  UsbDeviceContext(const UsbDeviceContext&) = delete;
  UsbDeviceContext& operator=(const UsbDeviceContext&) = delete;
  ~UsbDeviceContext() override;

  // Every stored device in id order, never inside the call.
  void ListDevices(DevicesCallback callback);
  void OpenDevice(const std::string& guid,
                  const std::vector<uint8_t>& blocked_classes);
  void AddContextObserver(ContextObserver* observer);
  void RemoveContextObserver(ContextObserver* observer);
  void GrantDevice(const url::Origin& origin,
                   const device::mojom::UsbDeviceInfo& device);
  bool IsDevicePermitted(const url::Origin& origin,
                         const device::mojom::UsbDeviceInfo& device);
  void RevokeDeviceRecord(const url::Origin& origin,
                          const device::mojom::UsbDeviceInfo& device);
  // Tells the session, granted or not.
  void RevokeDevice(const url::Origin& origin, const base::Value::Dict& device);
  // Null for an id the context does not know.
  const device::mojom::UsbDeviceInfo* FindDevice(const std::string& guid);
  void StoreInitialDevices(std::vector<device::mojom::UsbDeviceInfo> devices);

  base::WeakPtr<UsbDeviceContext> GetWeakReference() {
    return weak_factory_.GetWeakPtr();
  }

  // content::KeyedService:
  void Shutdown() override;

  // device::mojom::UsbDeviceManagerClient:
  void OnDeviceAdded(const device::mojom::UsbDeviceInfo& device) override;
  void OnDeviceRemoved(const device::mojom::UsbDeviceInfo& device) override;
  void OnDeviceManagerConnectionLost() override;

 private:
  void ConnectDeviceManager();
  std::vector<device::mojom::UsbDeviceInfo> DeviceList() const;
  void NotifyShutdown();

  bool connected_ = false;
  bool initialised_ = false;
  std::deque<DevicesCallback> waiting_;
  std::map<std::string, device::mojom::UsbDeviceInfoPtr> devices_;
  std::map<std::string, std::set<std::string>> ephemeral_grants_;
  base::ObserverList<ContextObserver> observers_;
  bool shut_down_ = false;
  const raw_ptr<content::BrowserContext> browser_context_;
  base::WeakPtrFactory<UsbDeviceContext> weak_factory_{this};
};

// The USB context of a browser context, made on first lookup.
class UsbDeviceContextFactory {
 public:
  // Null once the context's services are gone.
  static UsbDeviceContext* GetForBrowserContext(
      content::BrowserContext* browser_context);
};

}  // namespace vireo

#endif  // SRC_DEVICE_USB_DEVICE_CONTEXT_H_
