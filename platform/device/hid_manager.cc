/*
 * Keeps the list of human-interface devices and the clients that hear about changes to it. A
 * client registers and gets the list through GetDevicesAndSetClient; later changes update devices_
 * first and then go out through PostToClients. Answers and notices are posted, not called
 * directly, so callers are not re-entered, and a notice checks at run time that its client is
 * still wanted. Clients are raw pointers and must remove themselves before they die.
 */
#include "platform/device/hid_manager.h"

#include <algorithm>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/task/single_thread_task_runner.h"

namespace device {

namespace mojom {

HidCollectionInfo::HidCollectionInfo() = default;
// Children are held by value, so copying a collection copies its whole subtree.
HidCollectionInfo::HidCollectionInfo(const HidCollectionInfo&) = default;
HidCollectionInfo& HidCollectionInfo::operator=(const HidCollectionInfo&) =
    default;
HidCollectionInfo::~HidCollectionInfo() = default;

HidDeviceInfo::HidDeviceInfo() = default;
HidDeviceInfo::HidDeviceInfo(const HidDeviceInfo&) = default;
HidDeviceInfo& HidDeviceInfo::operator=(const HidDeviceInfo&) = default;
HidDeviceInfo::~HidDeviceInfo() = default;

}  // namespace mojom

namespace {

void Post(base::OnceClosure task) {
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(FROM_HERE,
                                                              std::move(task));
}

}  // namespace

HidManager::HidManager() = default;
HidManager::~HidManager() = default;

void HidManager::GetDevicesAndSetClient(mojom::HidManagerClient* client,
                                        DevicesCallback callback) {
  // A null client gets the list without registering. A client that asks twice is stored once, or
  // it would hear each change twice.
  if (client &&
      std::find(clients_.begin(), clients_.end(), client) == clients_.end()) {
    clients_.push_back(client);
  }
  // The client is already registered here, so it can hear changes while its first list is still
  // held back.
  if (hold_first_lists_) {
    held_.push_back(std::move(callback));
    return;
  }
  // Binds a copy of the list as it is now. A device added before the task runs is missing from
  // that copy but reaches a registered client as its own notice.
  Post(base::BindOnce(std::move(callback), devices_));
}

void HidManager::RemoveClient(mojom::HidManagerClient* client) {
  std::erase(clients_, client);
  // Also cancels a pending ConnectionLost, whose task looks the client up in this set.
  lost_clients_.erase(client);
}

// A notice reaches a client only while it is still a client when the task
// runs.
template <typename Notice>
void HidManager::PostToClients(Notice notice) {
  for (mojom::HidManagerClient* client : clients_) {
    Post(base::BindOnce(
        [](base::WeakPtr<HidManager> manager, mojom::HidManagerClient* client,
           Notice notice) {
          // The weak pointer covers a destroyed manager, and the lookup covers a removed client:
          // the raw pointer is only compared until it is found in the list.
          if (manager &&
              std::find(manager->clients_.begin(), manager->clients_.end(),
                        client) != manager->clients_.end()) {
            notice(client);
          }
        },
        weak_factory_.GetWeakPtr(), client, notice));
  }
}

void HidManager::AnswerHeld() {
  std::vector<DevicesCallback> held = std::move(held_);
  // A moved-from vector has no guaranteed content, so it is emptied explicitly.
  held_.clear();
  for (DevicesCallback& callback : held) {
    // Uses the list at release time, not the one from when the request was made.
    Post(base::BindOnce(std::move(callback), devices_));
  }
}

#if defined(VIREO_TESTING)

void HidManager::AddDeviceForTesting(const mojom::HidDeviceInfo& device) {
  devices_.push_back(device);
  PostToClients([device](mojom::HidManagerClient* client) {
    client->DeviceAdded(device);
  });
}

void HidManager::RemoveDeviceForTesting(const std::string& guid) {
  auto found = std::find_if(
      devices_.begin(), devices_.end(),
      [&](const mojom::HidDeviceInfo& device) { return device.guid == guid; });
  if (found == devices_.end()) {
    return;
  }
  // Copied first because erase invalidates the iterator, and the posted notices still need the
  // device.
  mojom::HidDeviceInfo device = *found;
  devices_.erase(found);
  PostToClients([device](mojom::HidManagerClient* client) {
    client->DeviceRemoved(device);
  });
}

void HidManager::ChangeDeviceForTesting(const mojom::HidDeviceInfo& device) {
  for (mojom::HidDeviceInfo& known : devices_) {
    // Matched by guid; an unknown guid changes nothing and sends no notice.
    if (known.guid == device.guid) {
      known = device;
      PostToClients([device](mojom::HidManagerClient* client) {
        client->DeviceChanged(device);
      });
      return;
    }
  }
}

void HidManager::HoldFirstListsForTesting(bool hold) {
  hold_first_lists_ = hold;
  if (!hold) {
    AnswerHeld();
  }
}

void HidManager::DropConnectionsForTesting() {
  std::vector<mojom::HidManagerClient*> clients = std::move(clients_);
  clients_.clear();
  // Held callbacks are discarded without being run.
  held_.clear();
  for (mojom::HidManagerClient* client : clients) {
    // Posted like every other notice; the client is gone from the list, so
    // it is told directly while the manager still lives.
    Post(base::BindOnce(
        [](base::WeakPtr<HidManager> manager, mojom::HidManagerClient* client) {
          // erase returns 1 only if the client is still waiting to be told, so one that called
          // RemoveClient in the meantime is left alone.
          if (manager && manager->lost_clients_.erase(client)) {
            client->ConnectionLost();
          }
        },
        weak_factory_.GetWeakPtr(), client));
    // Inserting after the post is in time, since the task cannot run until this function has
    // returned to the task loop.
    lost_clients_.insert(client);
  }
}

void HidManager::ResetForTesting() {
  // Clears without notices; registered clients stay registered.
  devices_.clear();
  hold_first_lists_ = false;
  held_.clear();
}

#endif  // defined(VIREO_TESTING)

}  // namespace device
