#ifndef PLATFORM_DEVICE_SYSFS_LISTING_H_
#define PLATFORM_DEVICE_SYSFS_LISTING_H_

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/base/timer/timer.h"
#include "platform/device/serial_port_manager.h"
#include "platform/device/usb_device_manager.h"

namespace base {
class FileDescriptorWatch;
}

namespace device {

// The machine's device tree as the kernel shows it under `root` (the
// system's own is "/sys"). Nothing is written and nothing needs root. A
// missing or malformed attribute drops that field, or the device when what
// identifies it is lost, and adds one line to `problems`; nothing throws.

// Serial ports of /class/tty that have a device, keyed by their place
// under /devices; the device's place is their instance id. Tokens are left
// empty.
std::map<std::string, mojom::SerialPortInfo> ListSysfsSerialPorts(
    const std::string& root,
    std::vector<std::string>* problems);

// USB devices of /bus/usb/devices with the interfaces of their active
// configuration, keyed by their place under /devices. Ids are left empty.
std::map<std::string, mojom::UsbDeviceInfo> ListSysfsUsbDevices(
    const std::string& root,
    std::vector<std::string>* problems);

// Runs `on_change` when the kernel reports a device change (its uevent
// socket, when this process may open one) and every two seconds as a
// backup, since a container may deliver no uevents. Stops when destroyed.
// UI thread only.
class DeviceListingWatch {
 public:
  explicit DeviceListingWatch(base::RepeatingClosure on_change);
  DeviceListingWatch(const DeviceListingWatch&) = delete;
  DeviceListingWatch& operator=(const DeviceListingWatch&) = delete;
  ~DeviceListingWatch();

 private:
  void OnReadable();

  base::RepeatingClosure on_change_;
  int fd_ = -1;
  std::unique_ptr<base::FileDescriptorWatch> fd_watch_;
  base::RepeatingTimer poll_;
  base::WeakPtrFactory<DeviceListingWatch> weak_factory_{this};
};

}  // namespace device

#endif  // PLATFORM_DEVICE_SYSFS_LISTING_H_
