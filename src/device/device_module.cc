/*
 * Builds the four device delegates behind their engine interfaces, so callers need none of the
 * concrete headers; each call makes a new object that the caller owns through the returned
 * pointer.
 */
#include "src/device/device_module.h"

#include "src/device/app_hid_delegate.h"
#include "src/device/bluetooth_pairing_delegate.h"
#include "src/device/device_chooser_delegate.h"
#include "src/device/usb_device_delegate.h"

namespace vireo {

std::unique_ptr<content::HidDelegate> CreateAppHidDelegate() {
  return std::make_unique<AppHidDelegate>();
}

std::unique_ptr<content::SerialDelegate> CreateSerialDelegate() {
  return std::make_unique<DeviceChooserDelegate>();
}

std::unique_ptr<content::UsbDelegate> CreateUsbDelegate() {
  return std::make_unique<UsbDeviceDelegate>();
}

std::unique_ptr<content::BluetoothDelegate> CreateBluetoothPairingDelegate() {
  return std::make_unique<BluetoothPairingDelegate>();
}

}  // namespace vireo
