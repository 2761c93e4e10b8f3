#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_USB_SERVICE_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_USB_SERVICE_H_

#include <string>
#include <vector>

#include "platform/content/public/browser/usb_delegate.h"

namespace content {

class RenderFrameHost;

// The page's side of USB for one frame: what its requestDevice,
// getDevices, open and forget reach in the browser. No page API is bound
// to it; what the page would receive goes to a journal. UI thread only.
void RequestUsbDevice(RenderFrameHost* frame, UsbPickerOptions options);
void GetPermittedUsbDevices(RenderFrameHost* frame);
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
