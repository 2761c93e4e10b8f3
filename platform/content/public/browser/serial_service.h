#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_SERIAL_SERVICE_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_SERIAL_SERVICE_H_

#include <string>
#include <vector>

#include "platform/content/public/browser/serial_delegate.h"

namespace content {

class RenderFrameHost;

// The page's side of serial ports for one frame: what its requestPort,
// getPorts and forget reach in the browser. No page API is bound to it;
// what the page would receive goes to a journal. UI thread only.
void RequestSerialPort(
    RenderFrameHost* frame,
    std::vector<blink::mojom::SerialPortFilter> filters,
    std::vector<std::string> allowed_bluetooth_service_class_ids);
void GetPermittedSerialPorts(RenderFrameHost* frame);
// Gives up the port of token text `token`.
void ForgetSerialPort(RenderFrameHost* frame, const std::string& token);

#if defined(VIREO_TESTING)
// What pages received, oldest first: "port <origin> <token>" (the token
// empty for none), "refused <origin>", "permitted <origin> <token>,...",
// "forgot <origin> <token>".
std::vector<std::string> SerialJournalForTesting();
#endif

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_SERIAL_SERVICE_H_
