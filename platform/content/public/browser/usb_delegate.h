#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_USB_DELEGATE_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_USB_DELEGATE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/base/observer_list_types.h"
#include "platform/device/usb_device_manager.h"
#include "platform/network/url/origin.h"

namespace content {

class BrowserContext;
class RenderFrameHost;

// A page's device request.
struct UsbPickerOptions {
  UsbPickerOptions();
  UsbPickerOptions(UsbPickerOptions&&);
  UsbPickerOptions& operator=(UsbPickerOptions&&);
  ~UsbPickerOptions();

  std::vector<device::mojom::UsbDeviceFilter> filters;
  std::vector<device::mojom::UsbDeviceFilter> exclusion_filters;
};

// What the engine shows while a page picks a device; the embedder may give
// none and keep its own.
class UsbChooser {
 public:
  virtual ~UsbChooser() = default;
};

// The interface classes a page may not claim unless the embedder lets it:
// audio, HID, mass storage, smart card, video, audio/video and wireless
// controllers.
inline constexpr uint8_t kProtectedUsbInterfaceClasses[] = {
    0x01, 0x03, 0x08, 0x0B, 0x0E, 0x10, 0xE0};

// The embedder's answers to the page-facing USB service.
class UsbDelegate {
 public:
  // Device notices of one browser context.
  class Observer : public base::CheckedObserver {
   public:
    virtual void OnDeviceAdded(const device::mojom::UsbDeviceInfo& device) = 0;
    virtual void OnDeviceRemoved(
        const device::mojom::UsbDeviceInfo& device) = 0;
    virtual void OnDeviceManagerConnectionError() = 0;
  };

  // Runs once, with the chosen device or none.
  using PickerCallback =
      base::OnceCallback<void(device::mojom::UsbDeviceInfoPtr)>;
  using DevicesCallback =
      base::OnceCallback<void(std::vector<device::mojom::UsbDeviceInfo>)>;

  virtual ~UsbDelegate() = default;

  // Replaces `classes` with the ones that stay protected.
  virtual void FilterProtectedClasses(BrowserContext* browser_context,
                                      const url::Origin& origin,
                                      RenderFrameHost* frame,
                                      std::vector<uint8_t>& classes) = 0;
  virtual std::unique_ptr<UsbChooser> StartPicker(RenderFrameHost* frame,
                                                  UsbPickerOptions options,
                                                  PickerCallback callback) = 0;
  virtual bool MayRequestPermission(BrowserContext* browser_context,
                                    const url::Origin& origin) = 0;
  virtual void ForgetDeviceForOrigin(
      BrowserContext* browser_context,
      const url::Origin& origin,
      const device::mojom::UsbDeviceInfo& device) = 0;
  // Null for a device the context does not know.
  virtual const device::mojom::UsbDeviceInfo* FindDevice(
      BrowserContext* browser_context,
      const std::string& guid) = 0;
  virtual bool IsDevicePermitted(
      BrowserContext* browser_context,
      RenderFrameHost* frame,
      const url::Origin& origin,
      const device::mojom::UsbDeviceInfo& device) = 0;
  virtual void ListDevices(BrowserContext* browser_context,
                           DevicesCallback callback) = 0;
  virtual void OpenDevice(BrowserContext* browser_context,
                          const std::string& guid,
                          const std::vector<uint8_t>& blocked_classes) = 0;
  virtual void AddDeviceObserver(BrowserContext* browser_context,
                                 Observer* observer) = 0;
  virtual void RemoveDeviceObserver(BrowserContext* browser_context,
                                    Observer* observer) = 0;
  // Whether the page of `main_frame` may use USB at all.
  virtual bool PageMayUseDevices(RenderFrameHost* main_frame) = 0;
};

// The switch that offers and permits blocklisted devices.
inline constexpr char kDisableUsbBlocklistSwitch[] = "disable-usb-blocklist";

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_USB_DELEGATE_H_
