#ifndef SRC_UI_POWER_SAVE_BLOCKER_POWER_SAVE_BLOCKER_NAMES_H_
#define SRC_UI_POWER_SAVE_BLOCKER_POWER_SAVE_BLOCKER_NAMES_H_

#include <string_view>

namespace vireo::power_save_blocker_names {

// The linked-binding name; the exports' key, also the object's name on
// require('vireo'); the type name.
inline constexpr char kModuleName[] = "power_save_blocker";
inline constexpr char kExportKey[] = "powerSaveBlocker";
inline constexpr char kTypeName[] = "PowerSaveBlocker";
static_assert(std::string_view(kExportKey).size() == 16);

inline constexpr char kStart[] = "start";
inline constexpr char kStop[] = "stop";
inline constexpr char kIsStarted[] = "isStarted";

// The two kinds, which are also the wake-lock types 0 and 1.
inline constexpr char kPreventAppSuspension[] = "prevent-app-suspension";
inline constexpr char kPreventDisplaySleep[] = "prevent-display-sleep";
static_assert(std::string_view(kPreventAppSuspension).size() == 22);
static_assert(std::string_view(kPreventDisplaySleep).size() == 21);

// What the wake lock is made with.
inline constexpr char kWakeLockDescription[] = "Vireo";

}  // namespace vireo::power_save_blocker_names

#endif  // SRC_UI_POWER_SAVE_BLOCKER_POWER_SAVE_BLOCKER_NAMES_H_
