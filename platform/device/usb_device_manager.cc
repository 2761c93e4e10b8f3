/*
 * Keeps the list of USB devices for its clients, and judges devices against filters and a
 * blocklist. Rescan compares a fresh listing by place with the known devices and posts a notice
 * for each difference, except on the first scan, which sets the baseline. An enumeration registers
 * its client and posts the whole list in one step, or parks the callback until AnswerHeld while
 * enumerations are held. The list goes out unfiltered; callers have UsbFilterMatches and
 * UsbBlocklist to narrow it.
 */
#include "platform/device/usb_device_manager.h"

#include <algorithm>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/logging.h"
#include "platform/base/no_destructor.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/base/uuid.h"
#include "platform/device/sysfs_listing.h"

namespace device {

namespace mojom {

UsbInterfaceInfo::UsbInterfaceInfo() = default;
UsbInterfaceInfo::UsbInterfaceInfo(const UsbInterfaceInfo&) = default;
UsbInterfaceInfo& UsbInterfaceInfo::operator=(const UsbInterfaceInfo&) =
    default;
UsbInterfaceInfo::~UsbInterfaceInfo() = default;

UsbConfigurationInfo::UsbConfigurationInfo() = default;
UsbConfigurationInfo::UsbConfigurationInfo(const UsbConfigurationInfo&) =
    default;
UsbConfigurationInfo& UsbConfigurationInfo::operator=(
    const UsbConfigurationInfo&) = default;
UsbConfigurationInfo::~UsbConfigurationInfo() = default;

UsbDeviceInfo::UsbDeviceInfo() = default;
UsbDeviceInfo::UsbDeviceInfo(const UsbDeviceInfo&) = default;
UsbDeviceInfo& UsbDeviceInfo::operator=(const UsbDeviceInfo&) = default;
UsbDeviceInfo::~UsbDeviceInfo() = default;

}  // namespace mojom

namespace {

constexpr char kSystemRoot[] = "/sys";

void Post(base::OnceClosure task) {
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(FROM_HERE,
                                                              std::move(task));
}

// An absent field fits any code, so a filter of class 8 alone takes every subclass and protocol of
// that class.
bool ClassMatches(const mojom::UsbDeviceFilter& filter,
                  uint8_t class_code,
                  uint8_t subclass_code,
                  uint8_t protocol_code) {
  return (!filter.class_code || *filter.class_code == class_code) &&
         (!filter.subclass_code || *filter.subclass_code == subclass_code) &&
         (!filter.protocol_code || *filter.protocol_code == protocol_code);
}

}  // namespace

// Each part that is looked at has to hold, so an empty filter matches any device.
bool UsbFilterMatches(const mojom::UsbDeviceFilter& filter,
                      const mojom::UsbDeviceInfo& device) {
  if (filter.vendor_id) {
    if (device.vendor_id != *filter.vendor_id) {
      return false;
    }
    // Looked at only beside a vendor id, since vendors number their products independently.
    if (filter.product_id && device.product_id != *filter.product_id) {
      return false;
    }
  }
  if (filter.class_code) {
    // The device's own codes or those of one alternate setting are enough: a device of class 0
    // with an interface of class 3 matches a filter of class 3. The codes have to fit together in
    // one place; they are not gathered from several interfaces.
    bool matched = ClassMatches(filter, device.class_code, device.subclass_code,
                                device.protocol_code);
    for (const mojom::UsbConfigurationInfo& configuration :
         device.configurations) {
      for (const mojom::UsbInterfaceInfo& interface :
           configuration.interfaces) {
        for (const mojom::UsbAlternateInterfaceInfo& alternate :
             interface.alternates) {
          matched = matched || ClassMatches(filter, alternate.class_code,
                                            alternate.subclass_code,
                                            alternate.protocol_code);
        }
      }
    }
    if (!matched) {
      return false;
    }
  }
  // A device without a serial number never matches a filter that names one.
  return !filter.serial_number ||
         (device.serial_number &&
          *device.serial_number == *filter.serial_number);
}

// static
UsbBlocklist& UsbBlocklist::Get() {
  static base::NoDestructor<UsbBlocklist> blocklist;
  return *blocklist;
}

bool UsbBlocklist::IsExcluded(const mojom::UsbDeviceInfo& device) const {
  return entries_.contains({device.vendor_id, device.product_id});
}

#if defined(VIREO_TESTING)
void UsbBlocklist::AddEntryForTesting(uint16_t vendor_id, uint16_t product_id) {
  entries_.insert({vendor_id, product_id});
}

void UsbBlocklist::ResetForTesting() {
  entries_.clear();
}
#endif

UsbDeviceManager::UsbDeviceManager() : root_(kSystemRoot) {}
UsbDeviceManager::~UsbDeviceManager() = default;

void UsbDeviceManager::EnsureScanned() {
  if (!scanned_) {
    Rescan();
  }
}

std::vector<mojom::UsbDeviceInfo> UsbDeviceManager::devices() {
  EnsureScanned();
  std::vector<mojom::UsbDeviceInfo> list;
  for (const auto& [place, device] : scanned_devices_) {
    list.push_back(device);
  }
  list.insert(list.end(), scripted_devices_.begin(), scripted_devices_.end());
  return list;
}

void UsbDeviceManager::EnumerateDevicesAndSetClient(
    mojom::UsbDeviceManagerClient* client,
    DevicesCallback callback) {
  EnsureScanned();
  if (client &&
      std::find(clients_.begin(), clients_.end(), client) == clients_.end()) {
    clients_.push_back(client);
  }
  UpdateWatch();
  if (hold_enumerations_) {
    // Only the callback waits; the client already hears changes.
    held_.push_back(std::move(callback));
    return;
  }
  // For a new client this is queued ahead of any notice, so changes follow the list they apply to.
  Post(base::BindOnce(std::move(callback), devices()));
}

// A client has to leave before it is destroyed, as the lists hold bare pointers. Held callbacks
// are not tied to a client and stay queued.
void UsbDeviceManager::RemoveClient(mojom::UsbDeviceManagerClient* client) {
  std::erase(clients_, client);
  lost_.erase(client);
  UpdateWatch();
}

void UsbDeviceManager::GetDevice(
    const std::string& guid,
    const std::vector<uint8_t>& blocked_interface_classes) {
  // Nothing is opened, the request is only noted: guid "g" with classes 8 and 3 adds "open g 8,3",
  // and without classes "open g " with its trailing blank.
  std::string entry = "open " + guid + " ";
  for (size_t i = 0; i < blocked_interface_classes.size(); ++i) {
    entry += (i ? "," : "") + std::to_string(blocked_interface_classes[i]);
  }
  open_journal_.push_back(std::move(entry));
}

// Has to follow each change of clients_. Without a client nothing rescans by itself, and devices()
// answers what the last scan found.
void UsbDeviceManager::UpdateWatch() {
  if (clients_.empty()) {
    watch_.reset();
  } else if (!watch_) {
    watch_ = std::make_unique<DeviceListingWatch>(base::BindRepeating(
        &UsbDeviceManager::Rescan, weak_factory_.GetWeakPtr()));
  }
}

void UsbDeviceManager::SetSysfsRoot(const std::string& root) {
  root_ = root;
  Rescan();
}

void UsbDeviceManager::Rescan() {
  std::vector<std::string> problems;
  std::map<std::string, mojom::UsbDeviceInfo> found =
      ListSysfsUsbDevices(root_, &problems);
  for (const std::string& problem : problems) {
    LOG(WARNING) << "USB device listing: " << problem;
  }
  bool first = !scanned_;
  scanned_ = true;
  std::vector<mojom::UsbDeviceInfo> removed;
  for (auto known = scanned_devices_.begin();
       known != scanned_devices_.end();) {
    // The place alone decides: a known device keeps its entry and guid through rescans.
    if (found.contains(known->first)) {
      ++known;
      continue;
    }
    removed.push_back(std::move(known->second));
    known = scanned_devices_.erase(known);
  }
  std::vector<mojom::UsbDeviceInfo> added;
  for (auto& [place, device] : found) {
    if (scanned_devices_.contains(place)) {
      continue;
    }
    // The listing leaves the guid empty. It is made before the copy, so the notice names the
    // device as devices() does.
    device.guid = base::Uuid::GenerateRandomV4().AsLowercaseString();
    added.push_back(device);
    scanned_devices_.emplace(place, std::move(device));
  }
  if (first) {
    return;
  }
  // Tasks run in order, so a device moved to another socket is heard leaving its old place before
  // it appears at the new one.
  for (const mojom::UsbDeviceInfo& device : removed) {
    Announce(device, false);
  }
  for (const mojom::UsbDeviceInfo& device : added) {
    Announce(device, true);
  }
}

void UsbDeviceManager::Announce(const mojom::UsbDeviceInfo& device,
                                bool added) {
  for (mojom::UsbDeviceManagerClient* client : clients_) {
    Post(base::BindOnce(
        [](base::WeakPtr<UsbDeviceManager> manager,
           mojom::UsbDeviceManagerClient* client, mojom::UsbDeviceInfo device,
           bool added) {
          // The pointer is only compared until the client is found in the list, so one that was
          // removed and destroyed since the post is not touched.
          if (!manager ||
              std::find(manager->clients_.begin(), manager->clients_.end(),
                        client) == manager->clients_.end()) {
            return;
          }
          if (added) {
            client->OnDeviceAdded(device);
          } else {
            client->OnDeviceRemoved(device);
          }
        },
        weak_factory_.GetWeakPtr(), client, device, added));
  }
}

// Each answer takes the devices as they are now, not as they were when the call was held.
void UsbDeviceManager::AnswerHeld() {
  std::vector<DevicesCallback> held = std::move(held_);
  held_.clear();
  for (DevicesCallback& callback : held) {
    Post(base::BindOnce(std::move(callback), devices()));
  }
}

#if defined(VIREO_TESTING)

// The guid is the caller's to choose, and RemoveDeviceForTesting finds the device by it.
void UsbDeviceManager::AddDeviceForTesting(const mojom::UsbDeviceInfo& device) {
  scripted_devices_.push_back(device);
  Announce(device, true);
}

void UsbDeviceManager::RemoveDeviceForTesting(const std::string& guid) {
  auto found = std::find_if(
      scripted_devices_.begin(), scripted_devices_.end(),
      [&](const mojom::UsbDeviceInfo& device) { return device.guid == guid; });
  if (found == scripted_devices_.end()) {
    return;
  }
  mojom::UsbDeviceInfo device = std::move(*found);
  scripted_devices_.erase(found);
  Announce(device, false);
}

void UsbDeviceManager::HoldEnumerationsForTesting(bool hold) {
  hold_enumerations_ = hold;
  if (!hold) {
    AnswerHeld();
  }
}

void UsbDeviceManager::DropConnectionsForTesting() {
  std::vector<mojom::UsbDeviceManagerClient*> clients = std::move(clients_);
  clients_.clear();
  // Held callbacks are destroyed without an answer, and with clients_ empty the change notices
  // already posted reach nobody.
  held_.clear();
  UpdateWatch();
  for (mojom::UsbDeviceManagerClient* client : clients) {
    Post(base::BindOnce(
        [](base::WeakPtr<UsbDeviceManager> manager,
           mojom::UsbDeviceManagerClient* client) {
          if (manager && manager->lost_.erase(client)) {
            client->OnDeviceManagerConnectionLost();
          }
        },
        weak_factory_.GetWeakPtr(), client));
    lost_.insert(client);
  }
}

std::vector<std::string> UsbDeviceManager::OpenJournalForTesting() const {
  return open_journal_;
}

// Clients and the watch stay. The next scan is silent again and gives the scanned devices new
// guids; held callbacks go unanswered.
void UsbDeviceManager::ResetForTesting() {
  scripted_devices_.clear();
  scanned_devices_.clear();
  scanned_ = false;
  hold_enumerations_ = false;
  held_.clear();
  open_journal_.clear();
}

#endif  // defined(VIREO_TESTING)

}  // namespace device
