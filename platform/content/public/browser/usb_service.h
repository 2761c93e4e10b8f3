#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_USB_SERVICE_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_USB_SERVICE_H_

#include <string>
#include <vector>

#include "platform/content/public/browser/usb_delegate.h"

namespace content {

class RenderFrameHost;

// The page's side of USB for one frame: what its requestDevice,
// getDevices, open and forget reach in the browser. What the page
// receives also goes to a journal. UI thread only.
// The chosen device, or null for none; `refused` when the frame may not
// ask.
using UsbDeviceAnswer =
    base::OnceCallback<void(bool refused, device::mojom::UsbDeviceInfoPtr)>;
void RequestUsbDevice(RenderFrameHost* frame,
                      UsbPickerOptions options,
                      UsbDeviceAnswer answer = UsbDeviceAnswer());
using UsbDevicesAnswer =
    base::OnceCallback<void(std::vector<device::mojom::UsbDeviceInfo>)>;
void GetPermittedUsbDevices(RenderFrameHost* frame,
                            UsbDevicesAnswer answer = UsbDevicesAnswer());
// Opens a permitted device with the classes that stay protected; the
// device service journals it.
void OpenUsbDevice(RenderFrameHost* frame, const std::string& guid);
void ForgetUsbDevice(RenderFrameHost* frame, const std::string& guid);

#if defined(VIREO_TESTING)
// What pages received, oldest first: "device <origin> <guid>" (empty for
// none), "refused <origin>", "permitted <origin> <guid>,...", "opened
// <origin> <guid>", "forgot <origin> <guid>".
std::vector<std::string> UsbJournalForTesting();
#endif

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_USB_SERVICE_H_
