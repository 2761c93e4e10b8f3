#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_HID_SERVICE_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_HID_SERVICE_H_

#include <string>
#include <vector>

#include "platform/content/public/browser/hid_delegate.h"

namespace content {

class RenderFrameHost;

// The page's side of HID for one frame: what its requestDevice and forget
// reach in the browser. No page API is bound to it; what the page would
// receive goes to a journal. UI thread only.
void RequestHidDevices(
    RenderFrameHost* frame,
    std::vector<device::mojom::HidDeviceFilter> filters,
    std::vector<device::mojom::HidDeviceFilter> exclusion_filters);
// The connected interfaces the frame's origin holds a grant on, as the
// page's getDevices lists them.
void GetPermittedHidDevices(RenderFrameHost* frame);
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
