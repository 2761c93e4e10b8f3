#ifndef SRC_DEVICE_DEVICE_MODULE_H_
#define SRC_DEVICE_DEVICE_MODULE_H_

#include <memory>

namespace content {
class BluetoothChooser;
class BluetoothDelegate;
class HidDelegate;
class SerialDelegate;
class UsbDelegate;
}  // namespace content

namespace vireo {

// The browser client's delegate of pages' HID requests.
std::unique_ptr<content::HidDelegate> CreateAppHidDelegate();
// The browser client's delegates of pages' serial-port and USB requests.
std::unique_ptr<content::SerialDelegate> CreateSerialDelegate();
std::unique_ptr<content::UsbDelegate> CreateUsbDelegate();
// The browser client's delegate of pages' Bluetooth pairing prompts.
std::unique_ptr<content::BluetoothDelegate> CreateBluetoothPairingDelegate();

#if defined(VIREO_TESTING)
// Links the device service's and pages' device test controls as
// "device_test". Test builds only.
void RegisterDeviceTestingModule();
#endif

}  // namespace vireo

#endif  // SRC_DEVICE_DEVICE_MODULE_H_
