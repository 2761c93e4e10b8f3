#ifndef SRC_DEVICE_USB_DEVICE_PICKER_H_
#define SRC_DEVICE_USB_DEVICE_PICKER_H_

#include <string>
#include <vector>

#include "platform/base/memory/weak_ptr.h"
#include "platform/content/public/browser/usb_delegate.h"
#include "platform/content/public/browser/web_contents_observer.h"
#include "platform/network/url/origin.h"
#include "src/device/usb_device_context.h"

namespace vireo {

class UsbDeviceDelegate;

// One frame's open device request: offers the application the matching
// devices on the session's select-usb-device event, reports devices coming
// and going while it chooses, and answers the page once (with no device
// when destroyed unanswered). Owned by the delegate. UI thread only.
class UsbDevicePicker : public content::WebContentsObserver,
                        public UsbDeviceContext::ContextObserver {
 public:
  UsbDevicePicker(content::RenderFrameHost* frame,
                  content::UsbPickerOptions options,
                  content::UsbDelegate::PickerCallback callback,
                  content::WebContents* web_contents,
                  base::WeakPtr<UsbDeviceDelegate> delegate);
  UsbDevicePicker(const UsbDevicePicker&) = delete;
  UsbDevicePicker& operator=(const UsbDevicePicker&) = delete;
  ~UsbDevicePicker() override;

  bool DeviceMatches(const device::mojom::UsbDeviceInfo& device) const;

  // UsbDeviceContext::ContextObserver:
  void OnDeviceAdded(const device::mojom::UsbDeviceInfo& device) override;
  void OnDeviceRemoved(const device::mojom::UsbDeviceInfo& device) override;
  void OnContextShutdown() override;

  // content::WebContentsObserver:
  void RenderFrameDeleted(content::RenderFrameHost* frame) override;
  void WebContentsDestroyed() override;

 private:
  void HandleDeviceList(std::vector<device::mojom::UsbDeviceInfo> devices);
  void OnApplicationAnswer(const std::string& id);
  void Finish(device::mojom::UsbDeviceInfoPtr device);
  void EmitDeviceEvent(const char* name,
                       const device::mojom::UsbDeviceInfo& device);
  content::RenderFrameHost* GetFrame() const;
  void StopObserving();

  content::UsbPickerOptions options_;
  content::UsbDelegate::PickerCallback callback_;
  url::Origin origin_;
  base::WeakPtr<UsbDeviceContext> context_;
  bool observing_context_ = false;
  base::WeakPtr<UsbDeviceDelegate> delegate_;
  // The delegate's key of this picker; never dereferenced.
  const content::RenderFrameHost* const frame_key_;
  int frame_process_id_;
  int frame_routing_id_;
  base::WeakPtrFactory<UsbDevicePicker> weak_factory_{this};
};

}  // namespace vireo

#endif  // SRC_DEVICE_USB_DEVICE_PICKER_H_
