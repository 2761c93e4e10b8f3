#ifndef SRC_COMMON_CRASH_KEYS_H_
#define SRC_COMMON_CRASH_KEYS_H_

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

}  // namespace vireo

#endif  // SRC_COMMON_CRASH_KEYS_H_
