/*
 * Declares two message interfaces: a provider that is handed the receiving end of a new wake
 * lock's pipe, and the wake lock then driven through that pipe. For each, the abstract class is
 * what an implementation overrides, Proxy_ turns calls into messages and Stub_ turns messages back
 * into calls. A caller keeps the other end of the pipe it passes to the provider and sends its
 * WakeLock calls there.
 */
#ifndef PLATFORM_DEVICE_WAKE_LOCK_H_
#define PLATFORM_DEVICE_WAKE_LOCK_H_

#include <cstdint>
#include <memory>
#include <string>

#include "platform/base/functional/callback.h"
#include "platform/mojo/bindings/endpoint_client.h"
#include "platform/mojo/bindings/pending.h"
#include "platform/mojo/bindings/validation.h"

namespace device::mojom {

// The numbers themselves travel in messages as 32-bit values, so both ends must agree on them;
// renumbering breaks a peer built with the old values.
enum class WakeLockType : int32_t {
  kPreventAppSuspension = 0,
  kPreventDisplaySleep = 1,
};

enum class WakeLockReason : int32_t {
  kAudioPlayback = 0,
  kVideoPlayback = 1,
  kOther = 2,
};

// One wake lock of the device service.
//
//   0 RequestWakeLock()
//   1 CancelWakeLock()
//   2 ChangeType(WakeLockType type) => (bool changed)
class WakeLock {
 public:
  static constexpr const char* Name_ = "device.mojom.WakeLock";
  static const mojo::InterfaceDefinition& Definition_();
  class Proxy_;
  class Stub_;

  // Messages are matched by this hash of the full method name, not by the ordinals listed above
  // the class. Renaming a string changes the id, and two ids that collided would not compile as
  // cases of the switch in Accept.
  static constexpr uint32_t kRequestWakeLockId =
      mojo::HashMethodId("device.mojom.WakeLock.RequestWakeLock");
  static constexpr uint32_t kCancelWakeLockId =
      mojo::HashMethodId("device.mojom.WakeLock.CancelWakeLock");
  static constexpr uint32_t kChangeTypeId =
      mojo::HashMethodId("device.mojom.WakeLock.ChangeType");

  using ChangeTypeCallback = base::OnceCallback<void(bool)>;

  virtual ~WakeLock() = default;
  virtual void RequestWakeLock() = 0;
  virtual void CancelWakeLock() = 0;
  // The callback can be run once only, since it is a OnceCallback; in the stub it owns the
  // responder that sends the reply.
  virtual void ChangeType(WakeLockType type, ChangeTypeCallback callback) = 0;
};

class WakeLock::Proxy_ : public WakeLock {
 public:
  explicit Proxy_(mojo::EndpointClient* client) : client_(client) {}
  void RequestWakeLock() override;
  void CancelWakeLock() override;
  void ChangeType(WakeLockType type, ChangeTypeCallback callback) override;

 private:
  mojo::EndpointClient* const client_;  // Outlives the proxy.
};

class WakeLock::Stub_ : public mojo::EndpointClient::Stub {
 public:
  explicit Stub_(WakeLock* impl) : impl_(impl) {}
  bool Accept(mojo::Message* message,
              std::unique_ptr<mojo::MessageResponder> responder) override;

 private:
  // Not owned: the implementation must outlive the stub, which calls through this pointer for each
  // message it recognises.
  WakeLock* const impl_;
};

// Makes wake locks.
//
//   0 GetWakeLockWithoutContext(WakeLockType type, WakeLockReason reason,
//                               string description,
//                               pending_receiver<WakeLock> wake_lock)
class WakeLockProvider {
 public:
  static constexpr const char* Name_ = "device.mojom.WakeLockProvider";
  static const mojo::InterfaceDefinition& Definition_();
  class Proxy_;
  class Stub_;

  static constexpr uint32_t kGetWakeLockWithoutContextId = mojo::HashMethodId(
      "device.mojom.WakeLockProvider.GetWakeLockWithoutContext");

  virtual ~WakeLockProvider() = default;
  // There is no reply. The receiver is passed by value, so the implementation owns the pipe end
  // and decides what to bind to it.
  virtual void GetWakeLockWithoutContext(
      WakeLockType type,
      WakeLockReason reason,
      const std::string& description,
      mojo::PendingReceiver<WakeLock> wake_lock) = 0;
};

class WakeLockProvider::Proxy_ : public WakeLockProvider {
 public:
  explicit Proxy_(mojo::EndpointClient* client) : client_(client) {}
  void GetWakeLockWithoutContext(
      WakeLockType type,
      WakeLockReason reason,
      const std::string& description,
      mojo::PendingReceiver<WakeLock> wake_lock) override;

 private:
  mojo::EndpointClient* const client_;  // Outlives the proxy.
};

class WakeLockProvider::Stub_ : public mojo::EndpointClient::Stub {
 public:
  explicit Stub_(WakeLockProvider* impl) : impl_(impl) {}
  bool Accept(mojo::Message* message,
              std::unique_ptr<mojo::MessageResponder> responder) override;

 private:
  WakeLockProvider* const impl_;
};

}  // namespace device::mojom

#endif  // PLATFORM_DEVICE_WAKE_LOCK_H_
