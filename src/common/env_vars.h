#ifndef SRC_COMMON_ENV_VARS_H_
#define SRC_COMMON_ENV_VARS_H_

#include <string_view>

namespace vireo {

// Environment variables the runtime reads. Each of the first group counts
// when it exists, whatever its value.

// Runs the executable as a plain Node.js process (when build flag 1 is on).
inline constexpr char kNodeModeVariable[] = "VIREO_NODE_MODE";
// Keeps the process from attaching to its parent's console.
inline constexpr char kDetachedConsoleVariable[] = "VIREO_DETACHED_CONSOLE";
// Prints the stack of a crashing thread to standard error.
inline constexpr char kStackDumpVariable[] = "VIREO_ENABLE_STACK_DUMPING";
// Runs every process without the sandbox.
inline constexpr char kNoSandboxVariable[] = "VIREO_DISABLE_SANDBOX";
// Keeps no renderer started ahead of need: each page's renderer starts when
// its page commits.
inline constexpr char kNoSpareRendererVariable[] =
    "VIREO_DISABLE_SPARE_RENDERER";
// Renderers are forked from a fork server the browser starts first rather
// than started from the executable again.
inline constexpr char kRendererForkServerVariable[] =
    "VIREO_RENDERER_FORK_SERVER";
// Lets the system show its own crash dialog (restores the error mode).
inline constexpr char kSystemCrashDialogVariable[] =
    "VIREO_SHOW_SYSTEM_CRASH_BOX";
static_assert(std::string_view(kSystemCrashDialogVariable).size() == 27);
// Turns on the informational log lines of desktop notifications.
inline constexpr char kNotificationDebugVariable[] =
    "VIREO_NOTIFICATION_DEBUG_LOG";
static_assert(std::string_view(kNotificationDebugVariable).size() == 28);

// Variables read for their value.

// Moves the crash-dump directory to the path it holds, unless empty.
inline constexpr char kCrashDumpsPathVariable[] = "VIREO_CRASH_DUMPS_PATH";
static_assert(std::string_view(kCrashDumpsPathVariable).size() == 22);
// The logging target, read when the engine's logging switch is absent.
inline constexpr char kEnableLoggingVariable[] = "VIREO_ENABLE_LOGGING";
// The log file, read when the engine's log-file switch is absent or empty.
inline constexpr char kLogFileVariable[] = "VIREO_LOG_FILE";

}  // namespace vireo

#endif  // SRC_COMMON_ENV_VARS_H_
