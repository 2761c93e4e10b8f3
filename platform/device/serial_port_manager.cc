/*
 * Keeps the list of serial ports and tells clients how it changes. A scan takes the tree's ports
 * from ListSysfsSerialPorts, compares them by place with those already known and posts a notice
 * for each difference; the first scan only sets the baseline. Scripted ports live in a list of
 * their own that scans leave alone, but their changes go out through the same notices. Whether
 * clients_ is empty decides whether a DeviceListingWatch exists, and that watch repeats the scan
 * while clients are bound.
 */
#include "platform/device/serial_port_manager.h"

#include <algorithm>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/logging.h"
#include "platform/base/no_destructor.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/device/sysfs_listing.h"

namespace device {

namespace mojom {

SerialPortInfo::SerialPortInfo() = default;
SerialPortInfo::SerialPortInfo(const SerialPortInfo&) = default;
SerialPortInfo& SerialPortInfo::operator=(const SerialPortInfo&) = default;
SerialPortInfo::~SerialPortInfo() = default;

}  // namespace mojom

namespace {

// The machine's own device tree.
constexpr char kSystemRoot[] = "/sys";

void Post(base::OnceClosure task) {
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(FROM_HERE,
                                                              std::move(task));
}

}  // namespace

// static
SerialBlocklist& SerialBlocklist::Get() {
  static base::NoDestructor<SerialBlocklist> blocklist;
  return *blocklist;
}

// The two kinds of entry work separately. A USB entry needs both ids of the port, so a port with
// only a vendor id cannot match one.
bool SerialBlocklist::IsExcluded(const mojom::SerialPortInfo& port) const {
  if (port.bluetooth_service_class_id &&
      bluetooth_entries_.contains(*port.bluetooth_service_class_id)) {
    return true;
  }
  return port.vendor_id && port.product_id &&
         usb_entries_.contains({*port.vendor_id, *port.product_id});
}

#if defined(VIREO_TESTING)
void SerialBlocklist::AddUsbEntryForTesting(uint16_t vendor_id,
                                            uint16_t product_id) {
  usb_entries_.insert({vendor_id, product_id});
}

void SerialBlocklist::AddBluetoothEntryForTesting(
    const std::string& service_class_id) {
  bluetooth_entries_.insert(service_class_id);
}

void SerialBlocklist::ResetForTesting() {
  usb_entries_.clear();
  bluetooth_entries_.clear();
}
#endif

SerialPortManager::SerialPortManager() : root_(kSystemRoot) {}
SerialPortManager::~SerialPortManager() = default;

// Rescan sets scanned_ even when it finds no port, so a machine without ports is not read again on
// each call.
void SerialPortManager::EnsureScanned() {
  if (!scanned_) {
    Rescan();
  }
}

std::vector<mojom::SerialPortInfo> SerialPortManager::ports() {
  EnsureScanned();
  std::vector<mojom::SerialPortInfo> list;
  for (const auto& [place, port] : scanned_ports_) {
    list.push_back(port);
  }
  list.insert(list.end(), scripted_ports_.begin(), scripted_ports_.end());
  return list;
}

// The list is taken now and bound into the task, so the answer shows the ports as of this call.
void SerialPortManager::GetDevices(PortsCallback callback) {
  Post(base::BindOnce(std::move(callback), ports()));
}

void SerialPortManager::SetClient(mojom::SerialPortManagerClient* client) {
  // The baseline has to exist before the watch starts; otherwise the watch's first rescan would be
  // the silent one and its ports would go unannounced.
  EnsureScanned();
  if (client &&
      std::find(clients_.begin(), clients_.end(), client) == clients_.end()) {
    clients_.push_back(client);
  }
  UpdateWatch();
}

// The lists hold bare pointers, so a client has to leave before it is destroyed. Leaving also
// silences notices already posted, since these look the client up when they run.
void SerialPortManager::RemoveClient(mojom::SerialPortManagerClient* client) {
  std::erase(clients_, client);
  lost_.erase(client);
  UpdateWatch();
}

void SerialPortManager::UpdateWatch() {
  if (clients_.empty()) {
    // Rescan runs as the watch's callback but only posts its notices, so a client that leaves on
    // hearing one cannot destroy the watch in the middle of that callback.
    watch_.reset();
  } else if (!watch_) {
    watch_ = std::make_unique<DeviceListingWatch>(base::BindRepeating(
        &SerialPortManager::Rescan, weak_factory_.GetWeakPtr()));
  }
}

// Places do not contain the root, so a port found at the same place in both trees counts as the
// same port. After an earlier scan, those found only in the old tree are announced as removed.
void SerialPortManager::SetSysfsRoot(const std::string& root) {
  root_ = root;
  Rescan();
}

// With A and B known and B and C found, A is removed, B stays with its token, and C is added with
// a new one.
void SerialPortManager::Rescan() {
  std::vector<std::string> problems;
  std::map<std::string, mojom::SerialPortInfo> found =
      ListSysfsSerialPorts(root_, &problems);
  for (const std::string& problem : problems) {
    LOG(WARNING) << "Serial port listing: " << problem;
  }
  bool first = !scanned_;
  scanned_ = true;
  std::vector<mojom::SerialPortInfo> removed;
  for (auto known = scanned_ports_.begin(); known != scanned_ports_.end();) {
    if (found.contains(known->first)) {
      ++known;
      continue;
    }
    removed.push_back(std::move(known->second));
    known = scanned_ports_.erase(known);
  }
  std::vector<mojom::SerialPortInfo> added;
  for (auto& [place, port] : found) {
    if (scanned_ports_.contains(place)) {
      continue;
    }
    // Set before the copy below, so the notice and the stored port carry the same token.
    port.token = base::UnguessableToken::Create();
    added.push_back(port);
    scanned_ports_.emplace(place, std::move(port));
  }
  if (first) {
    return;
  }
  for (const mojom::SerialPortInfo& port : removed) {
    Announce(port, false);
  }
  for (const mojom::SerialPortInfo& port : added) {
    Announce(port, true);
  }
}

// A notice reaches a client only while it is still a client when the task
// runs.
void SerialPortManager::Announce(const mojom::SerialPortInfo& port,
                                 bool added) {
  for (mojom::SerialPortManagerClient* client : clients_) {
    Post(base::BindOnce(
        [](base::WeakPtr<SerialPortManager> manager,
           mojom::SerialPortManagerClient* client, mojom::SerialPortInfo port,
           bool added) {
          if (!manager ||
              std::find(manager->clients_.begin(), manager->clients_.end(),
                        client) == manager->clients_.end()) {
            return;
          }
          if (added) {
            client->OnPortAdded(port);
          } else {
            client->OnPortRemoved(port);
          }
        },
        weak_factory_.GetWeakPtr(), client, port, added));
  }
}

#if defined(VIREO_TESTING)

std::string SerialPortManager::AddPortForTesting(mojom::SerialPortInfo port) {
  if (port.token.is_empty()) {
    port.token = base::UnguessableToken::Create();
  }
  scripted_ports_.push_back(port);
  Announce(port, true);
  return port.token.ToString();
}

void SerialPortManager::RemovePortForTesting(const std::string& token) {
  auto found = std::find_if(scripted_ports_.begin(), scripted_ports_.end(),
                            [&](const mojom::SerialPortInfo& port) {
                              return port.token.ToString() == token;
                            });
  if (found == scripted_ports_.end()) {
    return;
  }
  // Taken out first: erasing destroys the element, and the notice still needs it.
  mojom::SerialPortInfo port = std::move(*found);
  scripted_ports_.erase(found);
  Announce(port, false);
}

void SerialPortManager::DropConnectionsForTesting() {
  std::vector<mojom::SerialPortManagerClient*> clients = std::move(clients_);
  clients_.clear();
  UpdateWatch();
  for (mojom::SerialPortManagerClient* client : clients) {
    Post(base::BindOnce(
        [](base::WeakPtr<SerialPortManager> manager,
           mojom::SerialPortManagerClient* client) {
          // A client that removed itself meanwhile is not told.
          if (manager && manager->lost_.erase(client)) {
            client->OnPortManagerConnectionLost();
          }
        },
        weak_factory_.GetWeakPtr(), client));
    // The task just posted cannot run before this call returns, so it will find the client here.
    // Erasing the entry there makes the loss heard once.
    lost_.insert(client);
  }
}

// Clients and their watch stay. No removal is announced, and the next scan counts as the first
// again: silent, with new tokens.
void SerialPortManager::ResetForTesting() {
  scripted_ports_.clear();
  scanned_ports_.clear();
  scanned_ = false;
}

#endif  // defined(VIREO_TESTING)

}  // namespace device
