#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_HID_SERVICE_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_HID_SERVICE_H_

#include <memory>
#include <string>
#include <vector>

#include "platform/content/public/browser/hid_delegate.h"

namespace content {

class RenderFrameHost;

// The page's side of HID for one frame: what its requestDevice,
// getDevices and forget reach in the browser. What the page receives also
// goes to a journal. UI thread only.
// `refused` when the frame may not ask; the chosen interfaces otherwise.
using HidDevicesAnswer =
    base::OnceCallback<void(bool refused,
                            std::vector<device::mojom::HidDeviceInfo> devices)>;
void RequestHidDevices(
    RenderFrameHost* frame,
    std::vector<device::mojom::HidDeviceFilter> filters,
    std::vector<device::mojom::HidDeviceFilter> exclusion_filters,
    HidDevicesAnswer answer = HidDevicesAnswer());
// The connected interfaces the frame's origin holds a grant on, as the
// page's getDevices lists them.
std::vector<device::mojom::HidDeviceInfo> GetPermittedHidDevices(
    RenderFrameHost* frame);
// Whether the frame's origin holds a grant on the interface.
bool HasHidDevicePermission(RenderFrameHost* frame,
                            const device::mojom::HidDeviceInfo& device);
// Hears interfaces come (`connected`) and go on the frame's browser
// context while the watch lives.
class HidDeviceWatch {
 public:
  virtual ~HidDeviceWatch() = default;
};
using HidDeviceNotice =
    base::RepeatingCallback<void(bool connected,
                                 const device::mojom::HidDeviceInfo& device)>;
// Null when no delegate serves the frame.
std::unique_ptr<HidDeviceWatch> WatchHidDevices(RenderFrameHost* frame,
                                                HidDeviceNotice notice);
// Drops the frame origin's grant of the connected interface `guid`.
void ForgetHidDevice(RenderFrameHost* frame, const std::string& guid);

#if defined(VIREO_TESTING)
// What pages received, oldest first: "devices <origin> <guid>,<guid>...",
// "refused <origin>", "permitted <origin> <guid>,<guid>...", "forgot
// <origin> <guid>".
std::vector<std::string> HidJournalForTesting();
void ResetHidJournalForTesting();
#endif

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_HID_SERVICE_H_
