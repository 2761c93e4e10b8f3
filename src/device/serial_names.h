#ifndef SRC_DEVICE_SERIAL_NAMES_H_
#define SRC_DEVICE_SERIAL_NAMES_H_

#include <cstdint>
#include <string_view>

namespace vireo::serial_names {

// Session events of serial ports.
inline constexpr char kSelectSerialPortEvent[] = "select-serial-port";
inline constexpr char kSerialPortAddedEvent[] = "serial-port-added";
inline constexpr char kSerialPortRemovedEvent[] = "serial-port-removed";
static_assert(std::string_view(kSerialPortAddedEvent).size() == 17);
static_assert(std::string_view(kSerialPortRemovedEvent).size() == 19);

// Members of a port as the session's listeners see it, in their order.
inline constexpr char kPortIdKey[] = "portId";
inline constexpr char kPortNameKey[] = "portName";
inline constexpr char kDisplayNameKey[] = "displayName";
inline constexpr char kVendorIdKey[] = "vendorId";
inline constexpr char kProductIdKey[] = "productId";
inline constexpr char kSerialNumberKey[] = "serialNumber";
inline constexpr char kDeviceInstanceIdKey[] = "deviceInstanceId";
static_assert(std::string_view(kPortIdKey).size() == 6);
static_assert(std::string_view(kPortNameKey).size() == 8);
static_assert(std::string_view(kDisplayNameKey).size() == 11);
static_assert(std::string_view(kVendorIdKey).size() == 8);
static_assert(std::string_view(kProductIdKey).size() == 9);
static_assert(std::string_view(kSerialNumberKey).size() == 12);
static_assert(std::string_view(kDeviceInstanceIdKey).size() == 16);

// Members of a port as the device hook sees it: the name, and either the
// id a remembered grant matches (the device-id key of the grant records)
// or the token of a port that cannot be remembered.
inline constexpr char kPermissionNameKey[] = "name";
inline constexpr char kTokenKey[] = "token";

// Console lines of the chooser about ports it holds back; filled with the
// vendor id, product id, name and serial number, or with the service class
// id and name.
inline constexpr char kBlockedUsbPortFormat[] =
    "Chooser dialog is not displaying a blocked port: vendorId=%d, "
    "productId=%d, name='%s', serial='%s'";
inline constexpr char kBlockedBluetoothPortFormat[] =
    "Chooser dialog is not displaying a blocked port: "
    "bluetoothServiceClassId=%s, name='%s'";
static_assert(std::string_view(kBlockedUsbPortFormat).size() == 98);
static_assert(std::string_view(kBlockedBluetoothPortFormat).size() == 86);

// The permission kind of serial ports.
inline constexpr int32_t kSerialPermission = 49;

}  // namespace vireo::serial_names

#endif  // SRC_DEVICE_SERIAL_NAMES_H_
