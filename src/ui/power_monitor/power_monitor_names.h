/*
 * Compile-time text of the power monitor module: function names, event names, the key of the
 * thermal details, the state texts and one error message. The power monitor's wrapper uses an
 * engine state's number as the index into the idle and thermal tables, so reordering a table
 * changes what scripts are told. The static_asserts check string lengths only; neither the tables
 * nor the error message have such a check.
 */
#ifndef SRC_UI_POWER_MONITOR_POWER_MONITOR_NAMES_H_
#define SRC_UI_POWER_MONITOR_POWER_MONITOR_NAMES_H_

#include <string_view>

namespace vireo::power_monitor_names {

inline constexpr char kModuleName[] = "power_monitor";
inline constexpr char kTypeName[] = "PowerMonitor";
static_assert(std::string_view(kTypeName).size() == 12);

// Functions, in binding order.
inline constexpr char kCreatePowerMonitor[] = "createPowerMonitor";
inline constexpr char kGetSystemIdleState[] = "getSystemIdleState";
inline constexpr char kGetCurrentThermalState[] = "getCurrentThermalState";
inline constexpr char kGetSystemIdleTime[] = "getSystemIdleTime";
inline constexpr char kIsOnBatteryPower[] = "isOnBatteryPower";
static_assert(std::string_view(kCreatePowerMonitor).size() == 18);
static_assert(std::string_view(kGetSystemIdleState).size() == 18);
static_assert(std::string_view(kGetCurrentThermalState).size() == 22);
static_assert(std::string_view(kGetSystemIdleTime).size() == 17);
static_assert(std::string_view(kIsOnBatteryPower).size() == 16);

// Events.
inline constexpr char kOnAc[] = "on-ac";
inline constexpr char kOnBattery[] = "on-battery";
// Suspend and resume, like the two power-source events, are emitted with an event object and no
// details.
inline constexpr char kSuspend[] = "suspend";
inline constexpr char kResume[] = "resume";
// The one event here that is emitted with a details object as well.
inline constexpr char kThermalStateChange[] = "thermal-state-change";
inline constexpr char kLockScreen[] = "lock-screen";
inline constexpr char kUnlockScreen[] = "unlock-screen";
static_assert(std::string_view(kOnAc).size() == 5);
static_assert(std::string_view(kOnBattery).size() == 10);
static_assert(std::string_view(kSuspend).size() == 7);
static_assert(std::string_view(kResume).size() == 6);
static_assert(std::string_view(kThermalStateChange).size() == 20);
static_assert(std::string_view(kLockScreen).size() == 11);
static_assert(std::string_view(kUnlockScreen).size() == 13);

// The thermal event's details key.
inline constexpr char kStateKey[] = "state";
// The details hold just this key, for example { state: "fair" } for thermal state 2.
static_assert(std::string_view(kStateKey).size() == 5);

// Idle states 0, 1, 2 and any other.
inline constexpr const char* kIdleStates[] = {"active", "idle", "locked",
                                              "unknown"};
// Thermal states, in the engine's order.
inline constexpr const char* kThermalStates[] = {"unknown", "nominal", "fair",
                                                 "serious", "critical"};

// Raised as a TypeError for a threshold below 1: 0 and -5 are refused, 1 is the smallest accepted.
inline constexpr char kBadThreshold[] =
    "The idle threshold must be a whole number of seconds above 0";

}  // namespace vireo::power_monitor_names

#endif  // SRC_UI_POWER_MONITOR_POWER_MONITOR_NAMES_H_
