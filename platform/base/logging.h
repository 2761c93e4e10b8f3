#ifndef PLATFORM_BASE_LOGGING_H_
#define PLATFORM_BASE_LOGGING_H_

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>

namespace logging {

using LogSeverity = int;
inline constexpr LogSeverity LOGGING_VERBOSE = -1;
inline constexpr LogSeverity LOGGING_INFO = 0;
inline constexpr LogSeverity LOGGING_WARNING = 1;
inline constexpr LogSeverity LOGGING_ERROR = 2;
inline constexpr LogSeverity LOGGING_FATAL = 3;

// Where log lines go: bit values as the engine's logging settings use them.
enum LoggingDestination : uint32_t {
  LOG_NONE = 0,
  LOG_TO_FILE = 1 << 0,
  LOG_TO_SYSTEM_DEBUG_LOG = 1 << 1,
  LOG_TO_STDERR = 1 << 2,
  LOG_TO_ALL = LOG_TO_FILE | LOG_TO_SYSTEM_DEBUG_LOG | LOG_TO_STDERR,
};

enum LogLockingState { LOCK_LOG_FILE, DONT_LOCK_LOG_FILE };
enum OldFileDeletionState { DELETE_OLD_LOG_FILE, APPEND_TO_OLD_LOG_FILE };

struct LoggingSettings {
  uint32_t logging_dest = LOG_TO_SYSTEM_DEBUG_LOG | LOG_TO_STDERR;
  std::string log_file_path;
  LogLockingState lock_log = LOCK_LOG_FILE;
  OldFileDeletionState delete_old = APPEND_TO_OLD_LOG_FILE;
  // An already open file descriptor to log into, or -1. Logging owns it
  // from the `InitLogging` call on.
  int log_file = -1;
};

// Sets up where log lines go. False when the log file cannot be opened
// (`errno` then says why); the earlier destinations then stay in force.
bool InitLogging(const LoggingSettings& settings);

#if defined(VIREO_TESTING)
// The settings of the latest `InitLogging` call and the number of calls.
struct InitLoggingRecord {
  LoggingSettings settings;
  int calls = 0;
};
InitLoggingRecord GetInitLoggingRecordForTesting();
#endif
// Closes the log file, if one is open.
void CloseLogFile();

// A Windows system error code as "message (0xCODE)": the system's message
// for the codes the Windows stand-ins set, a generic one for the rest.
std::string SystemErrorCodeToString(uint32_t error_code);

// Which prefixes each line carries.
void SetLogItems(bool enable_process_id,
                 bool enable_thread_id,
                 bool enable_timestamp,
                 bool enable_tickcount);

void SetMinLogLevel(LogSeverity level);
LogSeverity GetMinLogLevel();
// The verbosity that `VLOG(n)` is compared with (set from switches).
void SetVlogLevel(int level);
int GetVlogLevel();
bool ShouldCreateLogMessage(LogSeverity severity);

// Receives every line that passes the minimum level, after its destinations.
// Returns the previous sink. Tests install one to read what was logged.
using LogSink =
    std::function<void(LogSeverity severity, const std::string& message)>;
LogSink SetLogSink(LogSink sink);

const char* SeverityName(LogSeverity severity);

// One log line; written when destroyed. A fatal line stops the process.
class LogMessage {
 public:
  LogMessage(const char* file, int line, LogSeverity severity);
  LogMessage(const LogMessage&) = delete;
  LogMessage& operator=(const LogMessage&) = delete;
  ~LogMessage();

  std::ostream& stream() { return stream_; }

 private:
  const char* file_;
  int line_;
  LogSeverity severity_;
  std::ostringstream stream_;
};

// Swallows the stream of a disabled log statement.
class LogMessageVoidify {
 public:
  void operator&(std::ostream&) {}
};

}  // namespace logging

#define VIREO_LOG_SEVERITY_INFO ::logging::LOGGING_INFO
#define VIREO_LOG_SEVERITY_WARNING ::logging::LOGGING_WARNING
#define VIREO_LOG_SEVERITY_ERROR ::logging::LOGGING_ERROR
#define VIREO_LOG_SEVERITY_FATAL ::logging::LOGGING_FATAL

#define LOG_IS_ON(severity) \
  (::logging::ShouldCreateLogMessage(VIREO_LOG_SEVERITY_##severity))

#define LAZY_STREAM(stream, condition) \
  !(condition) ? (void)0 : ::logging::LogMessageVoidify() & (stream)

#define LOG(severity)                                                          \
  LAZY_STREAM(                                                                 \
      ::logging::LogMessage(__FILE__, __LINE__, VIREO_LOG_SEVERITY_##severity) \
          .stream(),                                                           \
      LOG_IS_ON(severity))

#define LOG_IF(severity, condition)                                            \
  LAZY_STREAM(                                                                 \
      ::logging::LogMessage(__FILE__, __LINE__, VIREO_LOG_SEVERITY_##severity) \
          .stream(),                                                           \
      LOG_IS_ON(severity) && (condition))

#define VLOG_IS_ON(level) ((level) <= ::logging::GetVlogLevel())

#define VLOG(level)                                                         \
  LAZY_STREAM(::logging::LogMessage(__FILE__, __LINE__, -(level)).stream(), \
              VLOG_IS_ON(level))

#endif  // PLATFORM_BASE_LOGGING_H_
