#ifndef SRC_DEVICE_BLUETOOTH_NAMES_H_
#define SRC_DEVICE_BLUETOOTH_NAMES_H_

#include <string_view>

namespace vireo::bluetooth_names {

// The web contents' event of a page's Bluetooth request.
inline constexpr char kSelectBluetoothDeviceEvent[] = "select-bluetooth-device";
static_assert(std::string_view(kSelectBluetoothDeviceEvent).size() == 23);

// Members of a found device; the id key is the grant records' device id.
inline constexpr char kDeviceNameKey[] = "deviceName";
static_assert(std::string_view(kDeviceNameKey).size() == 10);

// Members of a pairing prompt's details, after the device id.
inline constexpr char kPairingKindKey[] = "pairingKind";
inline constexpr char kPinKey[] = "pin";
static_assert(std::string_view(kPairingKindKey).size() == 11);
static_assert(std::string_view(kPinKey).size() == 3);
inline constexpr char kConfirmKind[] = "confirm";
inline constexpr char kProvidePinKind[] = "providePin";
inline constexpr char kConfirmPinKind[] = "confirmPin";
inline constexpr char kUnknownKind[] = "unknown";

}  // namespace vireo::bluetooth_names

#endif  // SRC_DEVICE_BLUETOOTH_NAMES_H_
