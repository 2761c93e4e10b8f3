/*
 * Fixed texts for the ways a child process can end, which basic_converters.cc lists in a table
 * indexed by status, so that table's order and not the order here decides which status gets which
 * text.
 */
#ifndef SRC_BRIDGE_CONVERTERS_BASIC_CONVERTER_NAMES_H_
#define SRC_BRIDGE_CONVERTERS_BASIC_CONVERTER_NAMES_H_

namespace vireo::basic_converter_names {

// How a child process ended, one text per termination status.
inline constexpr char kTerminationCleanExit[] = "clean-exit";
// Script receives these texts unchanged, so a new spelling breaks scripts that compare against the
// old one.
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

}  // namespace vireo::basic_converter_names

#endif  // SRC_BRIDGE_CONVERTERS_BASIC_CONVERTER_NAMES_H_
