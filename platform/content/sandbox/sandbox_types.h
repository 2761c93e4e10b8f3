#ifndef PLATFORM_CONTENT_SANDBOX_SANDBOX_TYPES_H_
#define PLATFORM_CONTENT_SANDBOX_SANDBOX_TYPES_H_

#include <cstdint>
#include <memory>

namespace sandbox {

enum class ResultCode { kOk = 0, kErrorGeneric = 1 };

// Tracks the processes the broker starts; none on this build.
class BrokerServicesTargetTracker {
 public:
  virtual ~BrokerServicesTargetTracker() = default;
};

// The sandbox's side in the browser process. There is no OS sandbox on this
// build: the calls are recorded in the platform journal.
class BrokerServices {
 public:
  virtual ~BrokerServices() = default;
  virtual ResultCode Init(
      std::unique_ptr<BrokerServicesTargetTracker> tracker) = 0;
  virtual ResultCode SetStartupMitigations(uint64_t flags) = 0;
};

// The sandbox's side in a child process.
class TargetServices {
 public:
  virtual ~TargetServices() = default;
  virtual ResultCode Init() = 0;
};

struct SandboxInterfaceInfo {
  BrokerServices* broker_services = nullptr;  // Not owned.
  TargetServices* target_services = nullptr;  // Not owned.
};

class SandboxFactory {
 public:
  // The broker in the browser process (no process-type switch), else null.
  static BrokerServices* GetBrokerServices();
  // The target services in a child process, else null.
  static TargetServices* GetTargetServices();
};

}  // namespace sandbox

#endif  // PLATFORM_CONTENT_SANDBOX_SANDBOX_TYPES_H_
