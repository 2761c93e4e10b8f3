#ifndef SRC_DEVICE_HID_DEVICE_PICKER_H_
#define SRC_DEVICE_HID_DEVICE_PICKER_H_

#include <map>
#include <string>
#include <vector>

#include "platform/base/memory/weak_ptr.h"
#include "platform/content/public/browser/hid_delegate.h"
#include "platform/content/public/browser/web_contents_observer.h"
#include "platform/network/url/origin.h"
#include "src/device/hid_device_registry.h"

namespace gin {
class Arguments;
}

namespace vireo {

class AppHidDelegate;

bool HidFilterMatches(const device::mojom::HidDeviceFilter& filter,
                      const device::mojom::HidDeviceInfo& device);

// One frame's open device request: offers the application the devices the
// page may see, keeps the offer current while the application chooses, and
// answers the page once. UI thread only.
class HidDevicePicker : public content::WebContentsObserver,
                        public HidDeviceRegistry::DeviceObserver {
 public:
  HidDevicePicker(content::RenderFrameHost* frame,
                  std::vector<device::mojom::HidDeviceFilter> filters,
                  std::vector<device::mojom::HidDeviceFilter> exclusion_filters,
                  content::HidDelegate::ChooserCallback callback,
                  content::WebContents* web_contents,
                  base::WeakPtr<AppHidDelegate> delegate);
  HidDevicePicker(const HidDevicePicker&) = delete;
  HidDevicePicker& operator=(const HidDevicePicker&) = delete;
  // Answers a request still open with no device.
  ~HidDevicePicker() override;

  bool ShouldShowDevice(const device::mojom::HidDeviceInfo& device);

  // HidDeviceRegistry::DeviceObserver:
  void OnDeviceAdded(const device::mojom::HidDeviceInfo& device) override;
  void OnDeviceRemoved(const device::mojom::HidDeviceInfo& device) override;
  void OnRegistryShutdown() override;

  // content::WebContentsObserver:
  void RenderFrameDeleted(content::RenderFrameHost* frame) override;
  void WebContentsDestroyed() override;

 private:
  void OnDeviceList(std::vector<device::mojom::HidDeviceInfo> devices);
  // Records the device under its item; true when the item is new.
  bool AddItem(const device::mojom::HidDeviceInfo& device);
  void OnApplicationAnswer(gin::Arguments* args);
  void Answer(std::vector<device::mojom::HidDeviceInfo> devices);
  content::RenderFrameHost* GetFrame() const;
  void WriteToConsole(const char* format,
                      const device::mojom::HidDeviceInfo& device);
  void StopObservingRegistry();

  std::vector<device::mojom::HidDeviceFilter> filters_;
  std::vector<device::mojom::HidDeviceFilter> exclusion_filters_;
  content::HidDelegate::ChooserCallback callback_;
  url::Origin embedding_origin_;
  base::WeakPtr<HidDeviceRegistry> registry_;
  // Item id -> the interfaces of that item, in the order they came.
  std::map<std::string, std::vector<device::mojom::HidDeviceInfo>> items_;
  std::vector<std::string> shown_item_ids_;
  bool observing_registry_ = false;
  base::WeakPtr<AppHidDelegate> delegate_;
  // The delegate's key of this picker; never dereferenced.
  const content::RenderFrameHost* const frame_key_;
  int frame_process_id_;
  int frame_routing_id_;
  base::WeakPtrFactory<HidDevicePicker> weak_factory_{this};
};

}  // namespace vireo

#endif  // SRC_DEVICE_HID_DEVICE_PICKER_H_
