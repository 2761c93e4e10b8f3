#ifndef PLATFORM_DEVICE_SERIAL_PORT_MANAGER_H_
#define PLATFORM_DEVICE_SERIAL_PORT_MANAGER_H_

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/base/unguessable_token.h"

namespace device {

class DeviceListingWatch;

namespace mojom {

// One serial port as the device service reports it.
struct SerialPortInfo {
  SerialPortInfo();
  SerialPortInfo(const SerialPortInfo&);
  SerialPortInfo& operator=(const SerialPortInfo&);
  ~SerialPortInfo();

  // Identifies the port while it is listed.
  base::UnguessableToken token;
  std::string path;
  // Stable per socket: the device's place in the machine's device tree.
  std::string device_instance_id;
  std::optional<uint16_t> vendor_id;
  std::optional<uint16_t> product_id;
  // A service class UUID in its canonical lower-case text.
  std::optional<std::string> bluetooth_service_class_id;
  std::optional<std::string> display_name;
  std::optional<std::string> serial_number;
};

using SerialPortInfoPtr = std::unique_ptr<SerialPortInfo>;

// What the manager tells its client of ports coming and going.
class SerialPortManagerClient {
 public:
  virtual ~SerialPortManagerClient() = default;
  virtual void OnPortAdded(const SerialPortInfo& port) = 0;
  virtual void OnPortRemoved(const SerialPortInfo& port) = 0;
  virtual void OnPortManagerConnectionLost() = 0;
};

}  // namespace mojom

// The serial-port profile's service class, the one Bluetooth ports offer
// without being asked for.
inline constexpr char kSerialPortProfileUuid[] =
    "00001101-0000-1000-8000-00805f9b34fb";

// Ports pages may not see unless the blocklist is switched off. Starts
// empty: the engine ships no list here; tests fill it.
class SerialBlocklist {
 public:
  static SerialBlocklist& Get();
  bool IsExcluded(const mojom::SerialPortInfo& port) const;
#if defined(VIREO_TESTING)
  void AddUsbEntryForTesting(uint16_t vendor_id, uint16_t product_id);
  void AddBluetoothEntryForTesting(const std::string& service_class_id);
  void ResetForTesting();
#endif

 private:
  std::set<std::pair<uint16_t, uint16_t>> usb_entries_;
  std::set<std::string> bluetooth_entries_;
};

// The machine's serial ports, read from the system device tree (read-only,
// opening a port is not offered), and the ones test controls add. Changes
// reach the clients as posted notices; a rescan runs when the kernel
// reports a device change and every two seconds while a client is bound.
// UI thread only.
class SerialPortManager {
 public:
  using PortsCallback =
      base::OnceCallback<void(std::vector<mojom::SerialPortInfo>)>;

  SerialPortManager();
  SerialPortManager(const SerialPortManager&) = delete;
  SerialPortManager& operator=(const SerialPortManager&) = delete;
  ~SerialPortManager();

  // Every listed port, in a later task.
  void GetDevices(PortsCallback callback);
  // `client` hears changes until it removes itself or the connection is
  // lost.
  void SetClient(mojom::SerialPortManagerClient* client);
  void RemoveClient(mojom::SerialPortManagerClient* client);
  // The listed ports, scanned first on first use.
  std::vector<mojom::SerialPortInfo> ports();

  // Where the device tree is read; the machine's own by default. Rescans.
  void SetSysfsRoot(const std::string& root);
  // Reads the tree again and tells the clients the differences.
  void Rescan();

#if defined(VIREO_TESTING)
  // Answers the new port's token text.
  std::string AddPortForTesting(mojom::SerialPortInfo port);
  void RemovePortForTesting(const std::string& token);
  void DropConnectionsForTesting();
  void ResetForTesting();
#endif

 private:
  void EnsureScanned();
  void UpdateWatch();
  void Announce(const mojom::SerialPortInfo& port, bool added);

  std::string root_;
  bool scanned_ = false;
  // Ports of the device tree, by their place in it.
  std::map<std::string, mojom::SerialPortInfo> scanned_ports_;
  std::vector<mojom::SerialPortInfo> scripted_ports_;
  std::vector<mojom::SerialPortManagerClient*> clients_;
  // Dropped clients that are still to hear the connection go.
  std::set<mojom::SerialPortManagerClient*> lost_;
  std::unique_ptr<DeviceListingWatch> watch_;
  base::WeakPtrFactory<SerialPortManager> weak_factory_{this};
};

}  // namespace device

#endif  // PLATFORM_DEVICE_SERIAL_PORT_MANAGER_H_
