#ifndef SRC_COMMON_CRASH_KEYS_H_
#define SRC_COMMON_CRASH_KEYS_H_

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

namespace base {
class CommandLine;
}

namespace vireo {

inline constexpr char kProcessTypeCrashKey[] = "process_type";
inline constexpr char kPlatformCrashKey[] = "platform";

// Process-type values of the process-type crash key.
inline constexpr char kNodeProcessTypeValue[] = "node";
inline constexpr char kBrowserProcessTypeValue[] = "browser";

// Sets the process-type crash key from `command_line`: "node" in
// script-runtime mode, else the process-type switch's value (at most 16
// characters), or "browser" when it is empty.
void RecordProcessTypeCrashKey(const base::CommandLine& command_line);
// Sets the platform crash key to "win32", the platform reports are read as.
void RecordPlatformCrashKey();

// Dynamic crash keys: set by scripts and by fatal-error paths just before the
// process ends. A key name has fewer than `kMaxCrashKeyNameLength` bytes; a
// value is cut to `kMaxCrashKeyValueLength` bytes. Called on the thread that
// runs the process's scripts, or on a failing thread about to stop.
inline constexpr size_t kMaxCrashKeyNameLength = 40;
inline constexpr size_t kMaxCrashKeyValueLength = 20320;

// Sets a dynamic key; a name that is too long is reported and ignored.
void PutCrashKeyValue(std::string_view key, std::string_view value);

// Where a refused key name is reported: the browser installs its process
// warning at start-up; without a sink, or with a null one, it is a log line.
using CrashKeyWarningSink = void (*)(std::string_view warning,
                                     std::string_view type);
void SetCrashKeyWarningSink(CrashKeyWarningSink sink);
// The warning's type and the message for `key`, which cites the limit.
inline constexpr char kCrashKeyWarningType[] = "CrashKey";
std::string CrashKeyNameWarning(std::string_view key);
// Empties a dynamic key's value; its name stays known.
void ClearCrashKeyValue(std::string_view key);
// Adds every dynamic key that has a value to `values`, keeping entries
// already there.
void GetCrashKeyValues(std::map<std::string, std::string>* values);

// Ends the process at once with a crash the crash reporter records.
[[noreturn]] void CrashNow();

}  // namespace vireo

#endif  // SRC_COMMON_CRASH_KEYS_H_
