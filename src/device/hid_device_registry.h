#ifndef SRC_DEVICE_HID_DEVICE_REGISTRY_H_
#define SRC_DEVICE_HID_DEVICE_REGISTRY_H_

#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/base/memory/raw_ptr.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/base/observer_list.h"
#include "platform/base/observer_list_types.h"
#include "platform/content/public/browser/browser_context.h"
#include "platform/device/hid_manager.h"
#include "platform/network/url/origin.h"

namespace vireo {

// What one browser context knows of human-interface devices: the connected
// interfaces, the grants origins hold on them, and who wants to hear them
// come and go. A keyed service of its context. UI thread only.
class HidDeviceRegistry : public content::KeyedService,
                          public device::mojom::HidManagerClient {
 public:
  class DeviceObserver : public base::CheckedObserver {
   public:
    virtual void OnDeviceAdded(const device::mojom::HidDeviceInfo& device) {}
    virtual void OnDeviceRemoved(const device::mojom::HidDeviceInfo& device) {}
    virtual void OnDeviceChanged(const device::mojom::HidDeviceInfo& device) {}
    virtual void OnHidManagerConnectionError() {}
    virtual void OnRegistryShutdown() {}
  };

  using DevicesCallback =
      base::OnceCallback<void(std::vector<device::mojom::HidDeviceInfo>)>;

  explicit HidDeviceRegistry(content::BrowserContext* browser_context);
  HidDeviceRegistry(const HidDeviceRegistry&) = delete;
  HidDeviceRegistry& operator=(const HidDeviceRegistry&) = delete;
  ~HidDeviceRegistry() override;

  bool HasDevicePermission(const url::Origin& origin,
                           const device::mojom::HidDeviceInfo& device);
  void GrantDevicePermission(const url::Origin& origin,
                             const device::mojom::HidDeviceInfo& device);
  // Tells the application on the context's session, when it has one.
  void RevokeDevicePermission(const url::Origin& origin,
                              const device::mojom::HidDeviceInfo& device);
  bool IsFidoAllowedForOrigin(const url::Origin& origin);

  // The first observer connects the registry to the device service.
  void AddDeviceObserver(DeviceObserver* observer);
  void RemoveDeviceObserver(DeviceObserver* observer);
  // Every known device, in id order, always in a later task: at once when
  // the first list has come, else when it comes.
  void GetDevices(DevicesCallback callback);
  // The device service's answer to the first list request.
  void SetInitialDevices(std::vector<device::mojom::HidDeviceInfo> devices);

  base::WeakPtr<HidDeviceRegistry> GetWeakReference() {
    return weak_factory_.GetWeakPtr();
  }

  // content::KeyedService:
  void Shutdown() override;

  // device::mojom::HidManagerClient:
  void DeviceAdded(const device::mojom::HidDeviceInfo& device) override;
  void DeviceRemoved(const device::mojom::HidDeviceInfo& device) override;
  void DeviceChanged(const device::mojom::HidDeviceInfo& device) override;
  void ConnectionLost() override;

 private:
  void EnsureConnected();
  std::vector<device::mojom::HidDeviceInfo> DeviceList() const;
  void NotifyShutdown();

  const raw_ptr<content::BrowserContext> browser_context_;
  bool initialised_ = false;
  bool connected_ = false;
  bool shut_down_ = false;
  std::deque<DevicesCallback> queued_requests_;
  std::map<std::string, std::set<std::string>> ephemeral_grants_;
  std::map<std::string, device::mojom::HidDeviceInfo> devices_;
  base::ObserverList<DeviceObserver> observers_;
  base::WeakPtrFactory<HidDeviceRegistry> weak_factory_{this};
};

// The registry of a browser context, made on first lookup.
class HidDeviceRegistryFactory {
 public:
  // Null once the context's services are gone.
  static HidDeviceRegistry* GetForBrowserContext(
      content::BrowserContext* browser_context);
};

}  // namespace vireo

#endif  // SRC_DEVICE_HID_DEVICE_REGISTRY_H_
