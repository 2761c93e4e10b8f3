#ifndef SRC_DEVICE_HID_DEVICE_RECORD_H_
#define SRC_DEVICE_HID_DEVICE_RECORD_H_

#include <v8-forward.h>

#include <string>
#include <vector>

#include "platform/base/values.h"
#include "platform/device/hid_manager.h"

namespace vireo {

// A device's permission record: name, ids, the serial number of a
// persistable device (the connection's id otherwise) and its collections.
base::Value::Dict HidDeviceRecordToValue(
    const device::mojom::HidDeviceInfo& device);
base::Value::Dict HidCollectionToValue(
    const device::mojom::HidCollectionInfo& collection);
base::Value::Dict HidReportToValue(
    const device::mojom::HidReportDescription& report);
std::u16string HidDeviceDisplayName(const device::mojom::HidDeviceInfo& device);

// A persistable device has a serial number and a product name: its grants
// outlive the connection.
bool IsPersistableHidDevice(const device::mojom::HidDeviceInfo& device);
// The id of the device's item: its physical id, else its connection's id.
std::string HidItemId(const device::mojom::HidDeviceInfo& device);
// Whether the device service's record can be offered: an id, and every
// collection complete. A record failing this is dropped with a log line.
bool IsWellFormedHidDevice(const device::mojom::HidDeviceInfo& device);

// The permission record with the item id under the device-id member.
v8::Local<v8::Value> HidDeviceToScriptObject(
    v8::Isolate* isolate,
    const device::mojom::HidDeviceInfo& device);
// Empty when a device cannot be converted.
v8::Local<v8::Value> HidDeviceListToScriptArray(
    v8::Isolate* isolate,
    const std::vector<device::mojom::HidDeviceInfo>& devices);

}  // namespace vireo

#endif  // SRC_DEVICE_HID_DEVICE_RECORD_H_
