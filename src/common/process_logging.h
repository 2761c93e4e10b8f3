#ifndef SRC_COMMON_PROCESS_LOGGING_H_
#define SRC_COMMON_PROCESS_LOGGING_H_

#include <string_view>

#include "platform/base/files/file.h"
#include "platform/base/files/file_path.h"

namespace base {
class CommandLine;
}

namespace vireo {

// The logging target that asks for a log file by path even when no file is
// named, and the one that asks a child to log into a handle its parent
// passed down.
inline constexpr char kFileLoggingTarget[] = "file";
inline constexpr char kHandleLoggingTarget[] = "handle";
// The log file in the engine's log directory when none is named.
inline constexpr char kDefaultLogFileName[] = "vireo_messages.log";
// Logged when a child's inherited log handle cannot be used; logging then
// stays as it was.
inline constexpr char kUnusableLogHandleError[] =
    "Cannot use the inherited log file handle.";
// Logged, followed by the system error code, when the engine refuses the
// settings.
inline constexpr char kLoggingInitFailedError[] = "Failed to init logging";
static_assert(std::string_view(kFileLoggingTarget).size() == 4);
static_assert(std::string_view(kDefaultLogFileName).size() == 18);
static_assert(std::string_view(kUnusableLogHandleError).size() == 41);
static_assert(std::string_view(kLoggingInitFailedError).size() == 22);

// Whether the file target alone may send logging to the default log file.
// The browser process defers it until the application's main script has
// run, as the application may still move the log directory.
enum class DefaultLogFile { kDeferred, kAllowed };

// Sets up the process's logging from `command_line` and the environment:
// the destination (none without a logging target), the log file or
// inherited handle, the minimum level and the prefix of each line. A later
// call replaces the earlier settings. Runs on the main thread.
void InitProcessLogging(const base::CommandLine& command_line,
                        DefaultLogFile default_log_file);

// The log file to use: the log-file switch's value, else the log-file
// variable's, else the default file in the engine's log directory (or the
// bare default name when that directory is unknown).
base::FilePath ResolveLogFilePath(const base::CommandLine& command_line);

// True when the log-file switch, or when it names none the log-file
// variable, names a file.
bool IsFileLoggingRequested(const base::CommandLine& command_line);

// A duplicate, not inherited by children, of the file descriptor whose
// decimal value the log-file switch holds; invalid when the value does not
// read or the descriptor cannot be duplicated.
base::File GetInheritedLogHandle(const base::CommandLine& command_line);

}  // namespace vireo

#endif  // SRC_COMMON_PROCESS_LOGGING_H_
