#ifndef PLATFORM_DEVICE_USB_DEVICE_MANAGER_H_
#define PLATFORM_DEVICE_USB_DEVICE_MANAGER_H_

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/base/memory/weak_ptr.h"

namespace device {

class DeviceListingWatch;

namespace mojom {

struct UsbAlternateInterfaceInfo {
  uint8_t alternate_setting = 0;
  uint8_t class_code = 0;
  uint8_t subclass_code = 0;
  uint8_t protocol_code = 0;
};

struct UsbInterfaceInfo {
  UsbInterfaceInfo();
  UsbInterfaceInfo(const UsbInterfaceInfo&);
  UsbInterfaceInfo& operator=(const UsbInterfaceInfo&);
  ~UsbInterfaceInfo();

  uint8_t interface_number = 0;
  std::vector<UsbAlternateInterfaceInfo> alternates;
};

struct UsbConfigurationInfo {
  UsbConfigurationInfo();
  UsbConfigurationInfo(const UsbConfigurationInfo&);
  UsbConfigurationInfo& operator=(const UsbConfigurationInfo&);
  ~UsbConfigurationInfo();

  uint8_t configuration_value = 0;
  std::vector<UsbInterfaceInfo> interfaces;
};

// One device as the device service reports it: its device descriptor and
// configurations.
struct UsbDeviceInfo {
  UsbDeviceInfo();
  UsbDeviceInfo(const UsbDeviceInfo&);
  UsbDeviceInfo& operator=(const UsbDeviceInfo&);
  ~UsbDeviceInfo();

  // Unique per connection.
  std::string guid;
  uint8_t usb_version_major = 0;
  uint8_t usb_version_minor = 0;
  uint8_t usb_version_subminor = 0;
  uint8_t class_code = 0;
  uint8_t subclass_code = 0;
  uint8_t protocol_code = 0;
  uint16_t vendor_id = 0;
  uint16_t product_id = 0;
  uint8_t device_version_major = 0;
  uint8_t device_version_minor = 0;
  uint8_t device_version_subminor = 0;
  std::optional<std::u16string> manufacturer_name;
  std::optional<std::u16string> product_name;
  std::optional<std::u16string> serial_number;
  uint8_t active_configuration = 0;
  std::vector<UsbConfigurationInfo> configurations;
};

using UsbDeviceInfoPtr = std::unique_ptr<UsbDeviceInfo>;

// One filter of a page's request: each part that is set must match.
struct UsbDeviceFilter {
  std::optional<uint16_t> vendor_id;
  // Only with a vendor id.
  std::optional<uint16_t> product_id;
  std::optional<uint8_t> class_code;
  // Only with a class.
  std::optional<uint8_t> subclass_code;
  // Only with a subclass.
  std::optional<uint8_t> protocol_code;
  std::optional<std::u16string> serial_number;
};

// What the manager tells its client after the first enumeration.
class UsbDeviceManagerClient {
 public:
  virtual ~UsbDeviceManagerClient() = default;
  virtual void OnDeviceAdded(const UsbDeviceInfo& device) = 0;
  virtual void OnDeviceRemoved(const UsbDeviceInfo& device) = 0;
  virtual void OnDeviceManagerConnectionLost() = 0;
};

}  // namespace mojom

// Whether `filter` matches `device`: the class triple against the device's
// own or that of any alternate setting.
bool UsbFilterMatches(const mojom::UsbDeviceFilter& filter,
                      const mojom::UsbDeviceInfo& device);

// Devices pages may not use unless the blocklist is switched off. Starts
// empty: the engine ships no list here; tests fill it.
class UsbBlocklist {
 public:
  static UsbBlocklist& Get();
  bool IsExcluded(const mojom::UsbDeviceInfo& device) const;
#if defined(VIREO_TESTING)
  void AddEntryForTesting(uint16_t vendor_id, uint16_t product_id);
  void ResetForTesting();
#endif

 private:
  std::set<std::pair<uint16_t, uint16_t>> entries_;
};

// The machine's USB devices, read from the system device tree (read-only:
// an opened device fails every call), and the ones test controls add.
// Changes reach the clients as posted notices; a rescan runs when the
// kernel reports a device change and every two seconds while a client is
// bound. UI thread only.
class UsbDeviceManager {
 public:
  using DevicesCallback =
      base::OnceCallback<void(std::vector<mojom::UsbDeviceInfo>)>;

  UsbDeviceManager();
  UsbDeviceManager(const UsbDeviceManager&) = delete;
  UsbDeviceManager& operator=(const UsbDeviceManager&) = delete;
  ~UsbDeviceManager();

  // Makes `client` hear later changes and answers the current list in a
  // later task (or when test controls release a held enumeration).
  void EnumerateDevicesAndSetClient(mojom::UsbDeviceManagerClient* client,
                                    DevicesCallback callback);
  void RemoveClient(mojom::UsbDeviceManagerClient* client);
  // Opening is journalled with the classes the page may not claim; no
  // device node is opened.
  void GetDevice(const std::string& guid,
                 const std::vector<uint8_t>& blocked_interface_classes);
  std::vector<mojom::UsbDeviceInfo> devices();

  void SetSysfsRoot(const std::string& root);
  void Rescan();

#if defined(VIREO_TESTING)
  void AddDeviceForTesting(const mojom::UsbDeviceInfo& device);
  void RemoveDeviceForTesting(const std::string& guid);
  // While held, enumerations wait; releasing answers them.
  void HoldEnumerationsForTesting(bool hold);
  void DropConnectionsForTesting();
  // "open <guid> <class>,<class>..." per opening, oldest first.
  std::vector<std::string> OpenJournalForTesting() const;
  void ResetForTesting();
#endif

 private:
  void EnsureScanned();
  void UpdateWatch();
  void Announce(const mojom::UsbDeviceInfo& device, bool added);
  void AnswerHeld();

  std::string root_;
  bool scanned_ = false;
  std::map<std::string, mojom::UsbDeviceInfo> scanned_devices_;
  std::vector<mojom::UsbDeviceInfo> scripted_devices_;
  std::vector<mojom::UsbDeviceManagerClient*> clients_;
  // Dropped clients that are still to hear the connection go.
  std::set<mojom::UsbDeviceManagerClient*> lost_;
  bool hold_enumerations_ = false;
  std::vector<DevicesCallback> held_;
  std::vector<std::string> open_journal_;
  std::unique_ptr<DeviceListingWatch> watch_;
  base::WeakPtrFactory<UsbDeviceManager> weak_factory_{this};
};

}  // namespace device

#endif  // PLATFORM_DEVICE_USB_DEVICE_MANAGER_H_
