#ifndef SRC_DEVICE_USB_NAMES_H_
#define SRC_DEVICE_USB_NAMES_H_

#include <cstdint>
#include <string_view>

namespace vireo::usb_names {

// Session events of USB devices.
inline constexpr char kSelectUsbDeviceEvent[] = "select-usb-device";
inline constexpr char kUsbDeviceAddedEvent[] = "usb-device-added";
inline constexpr char kUsbDeviceRemovedEvent[] = "usb-device-removed";
inline constexpr char kUsbDeviceRevokedEvent[] = "usb-device-revoked";
static_assert(std::string_view(kSelectUsbDeviceEvent).size() == 17);
static_assert(std::string_view(kUsbDeviceAddedEvent).size() == 16);
static_assert(std::string_view(kUsbDeviceRemovedEvent).size() == 18);
static_assert(std::string_view(kUsbDeviceRevokedEvent).size() == 18);

// Members of a device record, in their order; vendor id, product id,
// serial number and device id are the grant records' names.
inline constexpr char kProductNameKey[] = "productName";
inline constexpr char kManufacturerNameKey[] = "manufacturerName";
inline constexpr char kUsbVersionMajorKey[] = "usbVersionMajor";
inline constexpr char kUsbVersionMinorKey[] = "usbVersionMinor";
inline constexpr char kUsbVersionSubminorKey[] = "usbVersionSubminor";
inline constexpr char kDeviceClassKey[] = "deviceClass";
inline constexpr char kDeviceSubclassKey[] = "deviceSubclass";
inline constexpr char kDeviceProtocolKey[] = "deviceProtocol";
inline constexpr char kDeviceVersionMajorKey[] = "deviceVersionMajor";
inline constexpr char kDeviceVersionMinorKey[] = "deviceVersionMinor";
inline constexpr char kDeviceVersionSubminorKey[] = "deviceVersionSubminor";
static_assert(std::string_view(kManufacturerNameKey).size() == 16);
static_assert(std::string_view(kUsbVersionMajorKey).size() == 15);
static_assert(std::string_view(kUsbVersionMinorKey).size() == 15);
static_assert(std::string_view(kUsbVersionSubminorKey).size() == 18);
static_assert(std::string_view(kDeviceClassKey).size() == 11);
static_assert(std::string_view(kDeviceSubclassKey).size() == 14);
static_assert(std::string_view(kDeviceProtocolKey).size() == 14);
static_assert(std::string_view(kDeviceVersionMajorKey).size() == 18);
static_assert(std::string_view(kDeviceVersionMinorKey).size() == 18);
static_assert(std::string_view(kDeviceVersionSubminorKey).size() == 21);

// The permission kind of USB devices.
inline constexpr int32_t kUsbPermission = 50;

// Interface classes the rules below read.
inline constexpr uint8_t kMassStorageClass = 0x08;
inline constexpr uint8_t kSmartCardClass = 0x0B;

// The extension that may use smart-card readers without a grant (its host
// under the runtime's extension scheme).
inline constexpr char kSmartCardExtensionHost[] = "smartcardconnector";

// The type of guest whose pages may not use USB.
inline constexpr char kUsbDeniedGuestType[] = "webview";

}  // namespace vireo::usb_names

#endif  // SRC_DEVICE_USB_NAMES_H_
