#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_BLUETOOTH_SERVICE_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_BLUETOOTH_SERVICE_H_

#include <optional>
#include <string>
#include <vector>

#include "platform/content/public/browser/bluetooth_chooser.h"

namespace content {

class RenderFrameHost;

// The page's side of Bluetooth for one frame: its requestDevice opens the
// contents delegate's chooser (one per frame; a new request ends the old
// one) and a device's pairing asks the browser client's delegate. No
// adapter finds devices: test controls feed the chooser what discovery
// would. What the page receives also goes to a journal. UI thread only.
// The chosen device's id and name as the chooser last heard it; `id`
// empty when the request ends without one.
using BluetoothDeviceAnswer =
    base::OnceCallback<void(const std::string& id, const std::u16string& name)>;
void RequestBluetoothDevice(
    RenderFrameHost* frame,
    BluetoothDeviceAnswer answer = BluetoothDeviceAnswer());
// Feeds the frame's open chooser; false when it has none.
bool SetBluetoothAdapterPresence(RenderFrameHost* frame,
                                 BluetoothChooser::AdapterPresence presence);
bool ShowBluetoothDiscoveryState(RenderFrameHost* frame,
                                 BluetoothChooser::DiscoveryState state);
bool AddOrUpdateBluetoothDevice(RenderFrameHost* frame,
                                const std::string& device_id,
                                bool should_update_name,
                                const std::u16string& name);
void PairBluetoothDevice(RenderFrameHost* frame,
                         const std::u16string& device_identifier,
                         BluetoothDelegate::PairingKind kind,
                         const std::optional<std::u16string>& pin);

#if defined(VIREO_TESTING)
// Oldest first: "selected <origin> <id>", "cancelled <origin>", "denied
// <origin>", "no chooser <origin>", "paired <origin> <pin>", "not paired
// <origin>".
std::vector<std::string> BluetoothJournalForTesting();
#endif

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_BLUETOOTH_SERVICE_H_
