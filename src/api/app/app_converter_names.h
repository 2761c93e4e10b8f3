#ifndef SRC_API_APP_APP_CONVERTER_NAMES_H_
#define SRC_API_APP_APP_CONVERTER_NAMES_H_

namespace vireo::app_converter_names {

// Integrity levels as scripts see them; the unknown text also serves values
// outside the enumeration.
inline constexpr char kIntegrityUnknown[] = "unknown";
inline constexpr char kIntegrityUntrusted[] = "untrusted";
inline constexpr char kIntegrityLow[] = "low";
inline constexpr char kIntegrityMedium[] = "medium";
inline constexpr char kIntegrityHigh[] = "high";

// How a child process ended, one text per termination status.
inline constexpr char kTerminationCleanExit[] = "clean-exit";
inline constexpr char kTerminationAbnormalExit[] = "abnormal-exit";
inline constexpr char kTerminationKilled[] = "killed";
inline constexpr char kTerminationCrashed[] = "crashed";
inline constexpr char kTerminationStillRunning[] = "still-running";
inline constexpr char kTerminationKilledForMemory[] = "killed-for-memory";
inline constexpr char kTerminationLaunchFailed[] = "launch-failed";
inline constexpr char kTerminationOutOfMemory[] = "out-of-memory";
inline constexpr char kTerminationIntegrityFailure[] = "integrity-failure";
inline constexpr char kTerminationUnresponsive[] = "unresponsive";
inline constexpr char kTerminationSandboxViolation[] = "sandbox-violation";

}  // namespace vireo::app_converter_names

#endif  // SRC_API_APP_APP_CONVERTER_NAMES_H_
