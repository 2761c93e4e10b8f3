#ifndef PLATFORM_CONTENT_PUBLIC_COMMON_TERMINATION_STATUS_H_
#define PLATFORM_CONTENT_PUBLIC_COMMON_TERMINATION_STATUS_H_

#include <cstdint>

namespace content {

// How a child process ended, as the engine reports it to observers.
enum class TerminationStatus : int32_t {
  // Exit code 0.
  kNormalTermination = 0,
  // Any other exit code.
  kAbnormalTermination = 1,
  // Ended by a signal another process sent.
  kProcessWasKilled = 2,
  // Ended by a fault of its own (segmentation fault, abort...).
  kProcessCrashed = 3,
  kStillRunning = 4,
  // Ended by the system to reclaim memory.
  kKilledForMemory = 5,
  kLaunchFailed = 6,
  // Ended because an allocation of its own failed.
  kOutOfMemory = 7,
  // Refused to start: its code failed an integrity check.
  kIntegrityFailure = 8,
  // Ended by the engine because it stopped answering.
  kUnresponsive = 9,
  // Ended for a call its sandbox forbids.
  kSandboxViolation = 10,
  kMaxValue = kSandboxViolation,
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_COMMON_TERMINATION_STATUS_H_
