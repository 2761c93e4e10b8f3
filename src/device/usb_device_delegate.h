/*
 * Answers the browser's USB interface from two stores of owned helpers: watchers keyed by browser
 * context and pickers keyed by frame. A picker holds a weak pointer back to the delegate and asks
 * it, through `DropPicker`, to destroy it when its frame or its web contents goes. Control
 * therefore runs both ways, and a picker can be destroyed in the middle of one of its own
 * callbacks.
 */
#ifndef SRC_DEVICE_USB_DEVICE_DELEGATE_H_
#define SRC_DEVICE_USB_DEVICE_DELEGATE_H_

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/base/memory/weak_ptr.h"
#include "platform/content/public/browser/usb_delegate.h"

namespace vireo {

// Declared but not defined here, so the delegate's destructor has to be defined where this type is
// complete; `std::unique_ptr` cannot delete an incomplete type.
class UsbDevicePicker;

// The runtime's answers to pages' USB requests: the session's hooks narrow
// protected classes and veto requests, one picker per frame chooses, and
// each context's `UsbDeviceContext` lists, opens, permits and revokes.
// Owned by the browser client. UI thread only.
class UsbDeviceDelegate : public content::UsbDelegate {
 public:
  UsbDeviceDelegate();
  UsbDeviceDelegate(const UsbDeviceDelegate&) = delete;
  UsbDeviceDelegate& operator=(const UsbDeviceDelegate&) = delete;
  ~UsbDeviceDelegate() override;

  // content::UsbDelegate:
  void FilterProtectedClasses(content::BrowserContext* browser_context,
                              const url::Origin& origin,
                              content::RenderFrameHost* frame,
                              std::vector<uint8_t>& classes) override;
  std::unique_ptr<content::UsbChooser> StartPicker(
      content::RenderFrameHost* frame,
      content::UsbPickerOptions options,
      PickerCallback callback) override;
  bool MayRequestPermission(content::BrowserContext* browser_context,
                            const url::Origin& origin) override;
  void ForgetDeviceForOrigin(
      content::BrowserContext* browser_context,
      const url::Origin& origin,
      const device::mojom::UsbDeviceInfo& device) override;
  const device::mojom::UsbDeviceInfo* FindDevice(
      content::BrowserContext* browser_context,
      const std::string& guid) override;
  bool IsDevicePermitted(content::BrowserContext* browser_context,
                         content::RenderFrameHost* frame,
                         const url::Origin& origin,
                         const device::mojom::UsbDeviceInfo& device) override;
  void ListDevices(content::BrowserContext* browser_context,
                   DevicesCallback callback) override;
  void OpenDevice(content::BrowserContext* browser_context,
                  const std::string& guid,
                  const std::vector<uint8_t>& blocked_classes) override;
  void AddDeviceObserver(content::BrowserContext* browser_context,
                         Observer* observer) override;
  void RemoveDeviceObserver(content::BrowserContext* browser_context,
                            Observer* observer) override;
  bool PageMayUseDevices(content::RenderFrameHost* main_frame) override;

  // Destroys the frame's picker, if any.
  void DropPicker(content::RenderFrameHost* frame);

 private:
  class UsbContextWatcher;

  UsbContextWatcher* GetContextWatcher(
      content::BrowserContext* browser_context);
  void OnWatcherGone(content::BrowserContext* browser_context);

  // The raw context pointer does not keep its context alive. The pair owns the watcher, so erasing
  // the pair destroys it.
  std::vector<
      std::pair<content::BrowserContext*, std::unique_ptr<UsbContextWatcher>>>
      watchers_;
  // The frame pointer serves as a key. Erasing an entry destroys the picker, whose destructor
  // answers a request that is still open with no device.
  std::map<content::RenderFrameHost*, std::unique_ptr<UsbDevicePicker>>
      pickers_;
  // Declared last so that it is destroyed first: pickers that go with the delegate then find their
  // weak pointer null and do not call back into it.
  base::WeakPtrFactory<UsbDeviceDelegate> weak_factory_{this};
};

}  // namespace vireo

#endif  // SRC_DEVICE_USB_DEVICE_DELEGATE_H_
