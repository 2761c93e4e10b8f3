#ifndef PLATFORM_DEVICE_DEVICE_SERVICE_H_
#define PLATFORM_DEVICE_DEVICE_SERVICE_H_

#include <string>
#include <vector>

#include "platform/device/bluetooth_adapter.h"
#include "platform/device/hid_manager.h"
#include "platform/device/serial_port_manager.h"
#include "platform/device/usb_device_manager.h"
#include "platform/device/wake_lock.h"
#include "platform/mojo/bindings/pending.h"

namespace device {

// The device service of the process: wake locks, human-interface devices,
// serial ports, USB devices and the Bluetooth adapter. No system inhibitor is
// reachable here (no system bus), so a wake lock is its state and a journal of
// what was asked of it. UI thread only.
class DeviceService {
 public:
  void BindWakeLockProvider(
      mojo::PendingReceiver<mojom::WakeLockProvider> receiver);
  HidManager& GetHidManager() { return hid_manager_; }
  SerialPortManager& GetSerialPortManager() { return serial_port_manager_; }
  UsbDeviceManager& GetUsbDeviceManager() { return usb_device_manager_; }
  BluetoothAdapter& GetBluetoothAdapter() { return bluetooth_adapter_; }

 private:
  HidManager hid_manager_;
  SerialPortManager serial_port_manager_;
  UsbDeviceManager usb_device_manager_;
  BluetoothAdapter bluetooth_adapter_;
};

#if defined(VIREO_TESTING)
// What the wake locks were asked, oldest first: "get <type> <reason>
// <description>", "request", "cancel", "change-type <type>".
std::vector<std::string> WakeLockJournalForTesting();
// Provider connections bound so far.
int WakeLockProviderConnectionsForTesting();
void ResetWakeLocksForTesting();
#endif

}  // namespace device

namespace content {

// The process's device service.
device::DeviceService& GetDeviceService();

}  // namespace content

#endif  // PLATFORM_DEVICE_DEVICE_SERVICE_H_
