#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_BLUETOOTH_SERVICE_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_BLUETOOTH_SERVICE_H_

#include <cstdint>
#include <map>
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
// One of a page's request filters: every part that is set must match.
// Service ids are canonical (lowercase, 36 characters).
struct BluetoothManufacturerFilter {
  uint16_t company_identifier = 0;
  // The data starts with `data_prefix` where `mask` has bits set.
  std::vector<uint8_t> data_prefix;
  std::vector<uint8_t> mask;
};
struct BluetoothScanFilter {
  BluetoothScanFilter();
  BluetoothScanFilter(const BluetoothScanFilter&);
  BluetoothScanFilter& operator=(const BluetoothScanFilter&);
  ~BluetoothScanFilter();

  std::vector<std::string> services;
  std::optional<std::string> name;
  std::optional<std::string> name_prefix;
  std::vector<BluetoothManufacturerFilter> manufacturer_data;
};
struct BluetoothRequestOptions {
  BluetoothRequestOptions();
  BluetoothRequestOptions(const BluetoothRequestOptions&);
  BluetoothRequestOptions& operator=(const BluetoothRequestOptions&);
  ~BluetoothRequestOptions();

  // Without filters every device found is offered.
  bool accept_all_devices = true;
  std::vector<BluetoothScanFilter> filters;
  std::vector<std::string> optional_services;
};
// What a found device advertises.
struct BluetoothAdvertisement {
  BluetoothAdvertisement();
  BluetoothAdvertisement(const BluetoothAdvertisement&);
  BluetoothAdvertisement& operator=(const BluetoothAdvertisement&);
  ~BluetoothAdvertisement();

  std::vector<std::string> service_uuids;
  std::map<uint16_t, std::vector<uint8_t>> manufacturer_data;
};

// Whether a device of that name and advertisement passes `filter`.
bool BluetoothFilterMatches(const BluetoothScanFilter& filter,
                            const std::u16string& name,
                            const BluetoothAdvertisement& advertisement);

// The chosen device's id and name as the chooser last heard it; `id`
// empty when the request ends without one.
using BluetoothDeviceAnswer =
    base::OnceCallback<void(const std::string& id, const std::u16string& name)>;
void RequestBluetoothDevice(
    RenderFrameHost* frame,
    BluetoothRequestOptions options = BluetoothRequestOptions(),
    BluetoothDeviceAnswer answer = BluetoothDeviceAnswer());
// Feeds the frame's open chooser; false when it has none.
bool SetBluetoothAdapterPresence(RenderFrameHost* frame,
                                 BluetoothChooser::AdapterPresence presence);
bool ShowBluetoothDiscoveryState(RenderFrameHost* frame,
                                 BluetoothChooser::DiscoveryState state);
// A device the request's filters hold back never reaches the chooser.
bool AddOrUpdateBluetoothDevice(
    RenderFrameHost* frame,
    const std::string& device_id,
    bool should_update_name,
    const std::u16string& name,
    const BluetoothAdvertisement& advertisement = BluetoothAdvertisement());
void PairBluetoothDevice(RenderFrameHost* frame,
                         const std::u16string& device_identifier,
                         BluetoothDelegate::PairingKind kind,
                         const std::optional<std::u16string>& pin);

#if defined(VIREO_TESTING)
// Oldest first: "selected <origin> <id>" (then " <service>,<service>..."
// when the page may use services of it), "cancelled <origin>", "denied
// <origin>", "no chooser <origin>", "paired <origin> <pin>", "not paired
// <origin>".
std::vector<std::string> BluetoothJournalForTesting();
#endif

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_BLUETOOTH_SERVICE_H_
