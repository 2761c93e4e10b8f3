#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_HID_DELEGATE_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_HID_DELEGATE_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/base/observer_list_types.h"
#include "platform/device/hid_manager.h"
#include "platform/network/url/origin.h"

namespace device::mojom {

// One filter of a page's device request: each part that is set must match.
struct HidDeviceFilter {
  std::optional<uint16_t> vendor_id;
  // Only with a vendor id.
  std::optional<uint16_t> product_id;
  std::optional<uint16_t> usage_page;
  // Only with a usage page.
  std::optional<uint16_t> usage;
};

}  // namespace device::mojom

namespace content {

class BrowserContext;
class RenderFrameHost;

// What the engine shows while a page chooses devices; the embedder may
// give none and keep its own.
class HidChooser {
 public:
  virtual ~HidChooser() = default;
};

// The embedder's answers to the page-facing HID service.
class HidDelegate {
 public:
  // Device notices of one browser context.
  class Observer : public base::CheckedObserver {
   public:
    virtual void OnDeviceAdded(const device::mojom::HidDeviceInfo& device) = 0;
    virtual void OnDeviceRemoved(
        const device::mojom::HidDeviceInfo& device) = 0;
    virtual void OnDeviceChanged(
        const device::mojom::HidDeviceInfo& device) = 0;
    virtual void OnHidManagerConnectionError() = 0;
  };

  using ChooserCallback =
      base::OnceCallback<void(std::vector<device::mojom::HidDeviceInfo>)>;

  virtual ~HidDelegate() = default;

  // `callback` runs once, with the chosen devices or none.
  virtual std::unique_ptr<HidChooser> RunChooser(
      RenderFrameHost* frame,
      std::vector<device::mojom::HidDeviceFilter> filters,
      std::vector<device::mojom::HidDeviceFilter> exclusion_filters,
      ChooserCallback callback) = 0;
  virtual bool CanRequestDevicePermission(BrowserContext* browser_context,
                                          const url::Origin& origin) = 0;
  virtual bool HasDevicePermission(
      BrowserContext* browser_context,
      RenderFrameHost* frame,
      const url::Origin& origin,
      const device::mojom::HidDeviceInfo& device) = 0;
  virtual void RevokeDevicePermission(
      BrowserContext* browser_context,
      const url::Origin& origin,
      const device::mojom::HidDeviceInfo& device) = 0;
  virtual bool IsFidoAllowedForOrigin(BrowserContext* browser_context,
                                      const url::Origin& origin) = 0;
  virtual bool IsServiceWorkerAllowedForOrigin(const url::Origin& origin) = 0;
  virtual void AddObserver(BrowserContext* browser_context,
                           Observer* observer) = 0;
  virtual void RemoveObserver(BrowserContext* browser_context,
                              Observer* observer) = 0;
};

// The switch that lets every origin see blocklisted and security-key
// devices.
inline constexpr char kDisableHidBlocklistSwitch[] = "disable-hid-blocklist";

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_HID_DELEGATE_H_
