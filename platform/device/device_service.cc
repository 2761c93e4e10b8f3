/*
 * Implements wake locks as a journal of requests and owns the process's device service. A client
 * binds a provider through BindWakeLockProvider, then asks that provider for wake locks; both are
 * self-owned receivers that live as long as their connection. Their calls append to one shared
 * record, which the test functions read and reset.
 */
#include "platform/device/device_service.h"

#include <memory>
#include <utility>

#include "platform/mojo/bindings/receiver.h"

namespace device {
namespace {

struct WakeLockRecords {
  std::vector<std::string> journal;
  int provider_connections = 0;
};

WakeLockRecords& Records() {
  // Created on first use and not freed, so receivers that outlive other statics can still write to
  // it. There is no lock, which is why all use must stay on one thread.
  static WakeLockRecords* records = new WakeLockRecords;
  return *records;
}

class WakeLockImpl : public mojom::WakeLock {
 public:
  explicit WakeLockImpl(mojom::WakeLockType type) : type_(type) {}

  void RequestWakeLock() override { Records().journal.push_back("request"); }
  void CancelWakeLock() override { Records().journal.push_back("cancel"); }
  void ChangeType(mojom::WakeLockType type,
                  ChangeTypeCallback callback) override {
    Records().journal.push_back("change-type " +
                                std::to_string(static_cast<int>(type)));
    // Compared before type_ is overwritten, or the answer would be false each time. A lock of type
    // 1 changed to 2 answers true; a second change to 2 answers false, yet both calls are
    // journaled.
    const bool changed = type != type_;
    type_ = type;
    std::move(callback).Run(changed);
  }

 private:
  mojom::WakeLockType type_;
};

class WakeLockProviderImpl : public mojom::WakeLockProvider {
 public:
  void GetWakeLockWithoutContext(
      mojom::WakeLockType type,
      mojom::WakeLockReason reason,
      const std::string& description,
      mojo::PendingReceiver<mojom::WakeLock> wake_lock) override {
    // Type 1, reason 2 and description "video" give the entry "get 1 2 video". The description
    // comes last, so spaces in it do not blur the numbers.
    Records().journal.push_back(
        "get " + std::to_string(static_cast<int>(type)) + " " +
        std::to_string(static_cast<int>(reason)) + " " + description);
    mojo::MakeSelfOwnedReceiver(std::make_unique<WakeLockImpl>(type),
                                std::move(wake_lock));
  }
};

}  // namespace

void DeviceService::BindWakeLockProvider(
    mojo::PendingReceiver<mojom::WakeLockProvider> receiver) {
  // Counts connections, not wake locks; one provider can hand out many locks.
  ++Records().provider_connections;
  mojo::MakeSelfOwnedReceiver(std::make_unique<WakeLockProviderImpl>(),
                              std::move(receiver));
}

#if defined(VIREO_TESTING)
std::vector<std::string> WakeLockJournalForTesting() {
  return Records().journal;
}

int WakeLockProviderConnectionsForTesting() {
  return Records().provider_connections;
}

void ResetWakeLocksForTesting() {
  // Assigns fresh records in place. Wake locks that are still bound stay alive and write their
  // next calls into the emptied journal.
  Records() = WakeLockRecords();
}
#endif

}  // namespace device

namespace content {

device::DeviceService& GetDeviceService() {
  static device::DeviceService* service = new device::DeviceService;
  return *service;
}

}  // namespace content
