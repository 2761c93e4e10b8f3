#ifndef PLATFORM_DEVICE_DEVICE_SERVICE_H_
#define PLATFORM_DEVICE_DEVICE_SERVICE_H_

#include <string>
#include <vector>

#include "platform/device/hid_manager.h"
#include "platform/device/wake_lock.h"
#include "platform/mojo/bindings/pending.h"

namespace device {

// The device service of the process: wake locks and human-interface
// devices. No system inhibitor is reachable here (no system bus), so a wake
// lock is its state and a journal of what was asked of it. UI thread only.
class DeviceService {
 public:
  void BindWakeLockProvider(
      mojo::PendingReceiver<mojom::WakeLockProvider> receiver);
  HidManager& GetHidManager() { return hid_manager_; }

 private:
  HidManager hid_manager_;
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
