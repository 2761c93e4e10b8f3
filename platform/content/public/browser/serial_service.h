#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_SERIAL_SERVICE_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_SERIAL_SERVICE_H_

#include <string>
#include <vector>

#include "platform/content/public/browser/serial_delegate.h"

namespace content {

class RenderFrameHost;

// The page's side of serial ports for one frame: what its requestPort,
// getPorts and forget reach in the browser. What the page receives also
// goes to a journal. UI thread only.
// The chosen port, or null for none; `refused` when the frame may not ask.
using SerialPortAnswer =
    base::OnceCallback<void(bool refused, device::mojom::SerialPortInfoPtr)>;
void RequestSerialPort(
    RenderFrameHost* frame,
    std::vector<blink::mojom::SerialPortFilter> filters,
    std::vector<std::string> allowed_bluetooth_service_class_ids,
    SerialPortAnswer answer = SerialPortAnswer());
using SerialPortsAnswer =
    base::OnceCallback<void(std::vector<device::mojom::SerialPortInfo>)>;
void GetPermittedSerialPorts(RenderFrameHost* frame,
                             SerialPortsAnswer answer = SerialPortsAnswer());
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
