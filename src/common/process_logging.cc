/*
 * Sets up logging for a browser or child process from its command line and environment. A logging
 * target is looked up first; it decides between no output, the debug log with stderr, a file found
 * by path, and a file inherited as a descriptor. The settings built from that choice go to the
 * logging library in one call. The log file switch has two readings, a path or a descriptor
 * number, and the chosen source decides which helper reads it.
 */
#include "src/common/process_logging.h"

#include <errno.h>
#include <fcntl.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/base/command_line.h"
#include "platform/base/environment.h"
#include "platform/base/logging.h"
#include "platform/base/path_service.h"
#include "platform/base/strings/string_number_conversions.h"
#include "platform/content/public/common/content_paths.h"
#include "platform/content/public/common/content_switches.h"
#include "src/common/env_vars.h"

namespace vireo {
namespace {

enum class LogFileSource { kNone, kPath, kHandle };

// The value of `name` when it is set and not empty.
std::optional<std::string> GetNonEmptyVar(std::string_view name) {
  std::string value;
  if (!base::Environment::Create()->GetVar(name, &value) || value.empty()) {
    return std::nullopt;
  }
  return value;
}

// The logging switch's value, else the logging variable's; none when both
// are absent.
std::optional<std::string> GetLoggingTarget(
    const base::CommandLine& command_line) {
  // A switch given without a value still counts: the result is an empty target, not none, and the
  // variable is not consulted.
  if (command_line.HasSwitch(::switches::kEnableLogging)) {
    return command_line.GetSwitchValueASCII(::switches::kEnableLogging);
  }
  std::string value;
  if (base::Environment::Create()->GetVar(kEnableLoggingVariable, &value)) {
    return value;
  }
  return std::nullopt;
}

LogFileSource ChooseLogFileSource(const base::CommandLine& command_line,
                                  const std::string& target,
                                  DefaultLogFile default_log_file) {
  // Must come before the path check. Here the log file switch carries a descriptor number, which
  // would also satisfy IsFileLoggingRequested and be taken for a file name.
  if (target == kHandleLoggingTarget &&
      command_line.HasSwitch(::switches::kProcessType) &&
      command_line.HasSwitch(::switches::kLogFile)) {
    return LogFileSource::kHandle;
  }
  if (IsFileLoggingRequested(command_line)) {
    return LogFileSource::kPath;
  }
  if (default_log_file == DefaultLogFile::kAllowed &&
      target == kFileLoggingTarget) {
    return LogFileSource::kPath;
  }
  // This does not turn logging off: with a target present, the caller sends output to the debug
  // log and stderr instead.
  return LogFileSource::kNone;
}

// A negative minimum level means verbose logging is already on; a level
// that does not read or lies outside 0 to 3 is ignored.
void ApplyLogLevelSwitch(const base::CommandLine& command_line) {
  if (!command_line.HasSwitch(::switches::kLoggingLevel) ||
      logging::GetMinLogLevel() < 0) {
    return;
  }
  int level = 0;
  if (base::StringToInt(
          command_line.GetSwitchValueASCII(::switches::kLoggingLevel),
          &level) &&
      level >= logging::LOGGING_INFO && level <= logging::LOGGING_FATAL) {
    logging::SetMinLogLevel(level);
  }
}

}  // namespace

void InitProcessLogging(const base::CommandLine& command_line,
                        DefaultLogFile default_log_file) {
  const bool is_child = command_line.HasSwitch(::switches::kProcessType);

  // Stays in force when no target is found; InitLogging is still called below, with no
  // destination.
  uint32_t destination = logging::LOG_NONE;
  LogFileSource source = LogFileSource::kNone;
  if (std::optional<std::string> target = GetLoggingTarget(command_line)) {
    source = ChooseLogFileSource(command_line, *target, default_log_file);
    destination =
        source == LogFileSource::kNone
            ? logging::LOG_TO_SYSTEM_DEBUG_LOG | logging::LOG_TO_STDERR
            : logging::LOG_TO_FILE;
  }

  // Takes effect even without a target, and also when the inherited handle turns out unusable
  // below.
  ApplyLogLevelSwitch(command_line);

  logging::LoggingSettings settings;
  if (source == LogFileSource::kPath) {
    settings.log_file_path =
        ResolveLogFilePath(command_line).NormalizePathSeparators().value();
  } else if (source == LogFileSource::kHandle) {
    base::File handle = GetInheritedLogHandle(command_line);
    if (!handle.IsValid()) {
      LOG(ERROR) << kUnusableLogHandleError;
      return;
    }
    // Ownership passes to the settings; otherwise `handle` would close the descriptor at the end
    // of this block.
    settings.log_file = handle.TakePlatformFile();
  }
  settings.logging_dest = destination;
  settings.lock_log = (destination & logging::LOG_TO_FILE)
                          ? logging::LOCK_LOG_FILE
                          : logging::DONT_LOCK_LOG_FILE;
  // A child adds to the browser's file. The browser starts a new default
  // file, but keeps adding to one it was told to use once the deferred
  // first set-up is over.
  bool append = is_child || (default_log_file == DefaultLogFile::kAllowed &&
                             IsFileLoggingRequested(command_line));
  // For a browser with a named file, the old file is deleted while the default file is not
  // allowed, and appended to once it is.
  settings.delete_old =
      append ? logging::APPEND_TO_OLD_LOG_FILE : logging::DELETE_OLD_LOG_FILE;

  if (!logging::InitLogging(settings)) {
    // Copied at once, because the logging statement itself may change errno.
    int error = errno;
    LOG(ERROR) << kLoggingInitFailedError << ": " << error;
  }
  logging::SetLogItems(/*enable_process_id=*/true, /*enable_thread_id=*/false,
                       /*enable_timestamp=*/true, /*enable_tickcount=*/false);
}

base::FilePath ResolveLogFilePath(const base::CommandLine& command_line) {
  std::string file = command_line.GetSwitchValueNative(::switches::kLogFile);
  if (!file.empty()) {
    return base::FilePath::FromUTF8Unsafe(file);
  }
  if (std::optional<std::string> variable = GetNonEmptyVar(kLogFileVariable)) {
    return base::FilePath::FromUTF8Unsafe(*variable);
  }
  base::FilePath log_dir;
  if (base::PathService::Get(content::DIR_LOGS, &log_dir)) {
    return log_dir.Append(kDefaultLogFileName);
  }
  // With no log directory known, the bare name is a relative path, resolved against the working
  // directory.
  return base::FilePath(kDefaultLogFileName);
}

bool IsFileLoggingRequested(const base::CommandLine& command_line) {
  // An empty switch names no file, so the variable may, as it does for
  // `ResolveLogFilePath`.
  return !command_line.GetSwitchValueNative(::switches::kLogFile).empty() ||
         GetNonEmptyVar(kLogFileVariable).has_value();
}

base::File GetInheritedLogHandle(const base::CommandLine& command_line) {
  int inherited = -1;
  // Text such as "app.log" and negative numbers such as "-1" both end in an invalid file, which
  // callers detect with IsValid.
  if (!base::StringToInt(
          command_line.GetSwitchValueNative(::switches::kLogFile),
          &inherited) ||
      inherited < 0) {
    return base::File();
  }
  // The returned file owns only the duplicate, so closing it leaves the inherited descriptor open
  // and a later call can duplicate it again. The duplicate is closed on exec and does not leak
  // into programs started from here.
  int duplicate = fcntl(inherited, F_DUPFD_CLOEXEC, 0);
  if (duplicate < 0) {
    return base::File();
  }
  return base::File(duplicate);
}

}  // namespace vireo
