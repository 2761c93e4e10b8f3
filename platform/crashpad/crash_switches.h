#ifndef PLATFORM_CRASHPAD_CRASH_SWITCHES_H_
#define PLATFORM_CRASHPAD_CRASH_SWITCHES_H_

#include <string_view>

namespace crash_reporter {

// Describes the client process to the crash handler it started; its value
// is the text form of `CrashClientData`.
inline constexpr char kCrashClientDataSwitch[] = "handler-client-data";
// The directory where the crash handler keeps its reports.
inline constexpr char kCrashDatabasePathSwitch[] = "crash-db-path";
// The process-type value of the crash-handler process.
inline constexpr char kCrashHandlerProcessType[] = "crash-handler";

static_assert(std::string_view(kCrashClientDataSwitch).size() == 19);
static_assert(std::string_view(kCrashDatabasePathSwitch).size() == 13);

}  // namespace crash_reporter

#endif  // PLATFORM_CRASHPAD_CRASH_SWITCHES_H_
