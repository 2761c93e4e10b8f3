/*
 * Builds a log line in a LogMessage and writes it out when that object is destroyed, first to
 * stderr and the log file, then to the installed sink. One mutex guards the destinations, the
 * file, the prefix items and the sink, while the two level thresholds are atomics that can be
 * tested without that lock. Until InitLogging succeeds, the defaults in LogState apply and lines
 * go to stderr. Fatal messages and failed checks end in abort.
 */
#include "platform/base/logging.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/base/check.h"

namespace logging {
namespace {

struct LogState {
  std::mutex lock;  // Guards every field below.
  uint32_t destinations = LOG_TO_SYSTEM_DEBUG_LOG | LOG_TO_STDERR;
  int file = -1;
  bool owns_file = false;
  bool process_id = false;
  bool thread_id = false;
  bool timestamp = false;
  bool tickcount = false;
  LogSink sink;
#if defined(VIREO_TESTING)
  InitLoggingRecord record;
#endif
};

// The state is allocated once and never freed, so code that logs from static destructors at exit
// still finds it.
LogState& State() {
  static LogState* state = new LogState;
  return *state;
}

std::atomic<int> g_min_level{LOGGING_INFO};
std::atomic<int> g_vlog_level{0};

// The caller must hold the state's lock. Clearing both fields makes a second call harmless.
void CloseFileLocked(LogState& state) {
  if (state.owns_file && state.file >= 0) {
    close(state.file);
  }
  state.file = -1;
  state.owns_file = false;
}

std::string Prefix(const LogState& state,
                   const char* file,
                   int line,
                   LogSeverity severity) {
  std::string prefix = "[";
  if (state.process_id) {
    prefix += std::to_string(getpid()) + ":";
  }
  if (state.thread_id) {
    prefix += std::to_string(syscall(SYS_gettid)) + ":";
  }
  if (state.timestamp) {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    tm local;
    localtime_r(&now.tv_sec, &local);
    char text[80];
    // tm_mon counts from 0, hence the + 1, and nanoseconds become six digits of microseconds: 5
    // March, 14:07:09 and 250000000 ns give "0305/140709.250000:".
    snprintf(text, sizeof(text),
             "%02d%02d/%02d%02d%02d.%06ld:", local.tm_mon + 1, local.tm_mday,
             local.tm_hour, local.tm_min, local.tm_sec, now.tv_nsec / 1000);
    prefix += text;
  }
  if (state.tickcount) {
    timespec ticks;
    clock_gettime(CLOCK_MONOTONIC, &ticks);
    // Whole milliseconds on a clock that wall-time changes do not set back: 12 s and 345678901 ns
    // give 12345.
    prefix +=
        std::to_string(ticks.tv_sec * 1000 + ticks.tv_nsec / 1000000) + ":";
  }
  const char* base_name = strrchr(file, '/');
  prefix += SeverityName(severity);
  prefix += ":";
  prefix += base_name ? base_name + 1 : file;
  prefix += '(';
  prefix += std::to_string(line);
  prefix += ")] ";
  return prefix;
}

// write may accept only part of the text, so the loop resumes after the bytes already taken. An
// error or a zero result ends it and drops the rest, as there is nowhere to report a logging
// failure.
void WriteAll(int fd, const std::string& text) {
  size_t written = 0;
  while (written < text.size()) {
    ssize_t n = write(fd, text.data() + written, text.size() - written);
    if (n <= 0) {
      return;
    }
    written += static_cast<size_t>(n);
  }
}

// The system's texts for the error codes the Windows stand-ins set.
struct SystemErrorText {
  uint32_t code;
  const char* text;
};
constexpr SystemErrorText kSystemErrorTexts[] = {
    {0, "The operation completed successfully."},
    {2, "The system cannot find the file specified."},
    {3, "The system cannot find the path specified."},
    {5, "Access is denied."},
    {87, "The parameter is incorrect."},
    {0x80004005, "Unspecified error"},
    {1155,
     "No application is associated with the specified file for this "
     "operation."},
};

}  // namespace

std::string SystemErrorCodeToString(uint32_t error_code) {
  const char* text = "Unknown error.";
  // A code without an entry keeps the generic text. The number is added in hexadecimal either way,
  // so 1155 ends in "(0x483)".
  for (const SystemErrorText& entry : kSystemErrorTexts) {
    if (entry.code == error_code) {
      text = entry.text;
    }
  }
  char code[16];
  snprintf(code, sizeof(code), "%X", error_code);
  return std::string(text) + " (0x" + code + ")";
}

bool InitLogging(const LoggingSettings& settings) {
  LogState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
#if defined(VIREO_TESTING)
  // Recorded before anything can fail, so calls that return false are counted too.
  state.record.settings = settings;
  ++state.record.calls;
#endif
  if (settings.logging_dest & LOG_TO_FILE) {
    int fd = settings.log_file;
    bool owns = fd >= 0;
    // A descriptor passed in takes precedence over the path, which is only opened when there is
    // none.
    if (fd < 0) {
      if (settings.log_file_path.empty()) {
        return false;
      }
      // O_APPEND moves each write to the current end of the file, which keeps lines from several
      // writers from overwriting one another.
      int flags =
          O_WRONLY | O_CREAT | O_CLOEXEC |
          (settings.delete_old == DELETE_OLD_LOG_FILE ? O_TRUNC : O_APPEND);
      fd = open(settings.log_file_path.c_str(), flags, 0644);
      if (fd < 0) {
        return false;
      }
      owns = true;
    }
    // The old file is closed only once the new one is at hand, so a failed open leaves logging as
    // it was. Passing the descriptor already in use must not close it, hence the comparison.
    if (fd != state.file) {
      CloseFileLocked(state);
    }
    state.file = fd;
    state.owns_file = owns;
  } else {
    CloseFileLocked(state);
    if (settings.log_file >= 0) {
      close(settings.log_file);
    }
  }
  state.destinations = settings.logging_dest;
  return true;
}

#if defined(VIREO_TESTING)
InitLoggingRecord GetInitLoggingRecordForTesting() {
  LogState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  return state.record;
}
#endif

void CloseLogFile() {
  LogState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  CloseFileLocked(state);
}

void SetLogItems(bool enable_process_id,
                 bool enable_thread_id,
                 bool enable_timestamp,
                 bool enable_tickcount) {
  LogState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  state.process_id = enable_process_id;
  state.thread_id = enable_thread_id;
  state.timestamp = enable_timestamp;
  state.tickcount = enable_tickcount;
}

void SetMinLogLevel(LogSeverity level) {
  g_min_level = level;
}

LogSeverity GetMinLogLevel() {
  return g_min_level;
}

void SetVlogLevel(int level) {
  g_vlog_level = level;
}

int GetVlogLevel() {
  return g_vlog_level;
}

// Fatal messages pass whatever the minimum is. Negative severities pass too, because VLOG has
// already compared them with the verbose level. With a minimum of 2, severity 1 is dropped while 2
// and -1 pass.
bool ShouldCreateLogMessage(LogSeverity severity) {
  return severity >= LOGGING_FATAL || severity >= g_min_level.load() ||
         severity < 0;
}

LogSink SetLogSink(LogSink sink) {
  LogState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  // After the swap the parameter holds the earlier sink, which goes back to the caller. An empty
  // function turns the sink off.
  std::swap(state.sink, sink);
  return sink;
}

const char* SeverityName(LogSeverity severity) {
  switch (severity) {
    case LOGGING_INFO:
      return "INFO";
    case LOGGING_WARNING:
      return "WARNING";
    case LOGGING_ERROR:
      return "ERROR";
    case LOGGING_FATAL:
      return "FATAL";
    default:
      // VLOG(2) arrives here as -2, so all negative values share one name.
      return severity < 0 ? "VERBOSE" : "UNKNOWN";
  }
}

LogMessage::LogMessage(const char* file, int line, LogSeverity severity)
    : file_(file), line_(line), severity_(severity) {}

LogMessage::~LogMessage() {
  std::string message = stream_.str();
  LogSink sink;
  {
    LogState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    // The line is built and written under the lock, so lines from different threads do not mix.
    std::string line = Prefix(state, file_, line_, severity_) + message + "\n";
    // Both destinations mean stderr here, so setting both bits still writes the line once. A fatal
    // line is written even with LOG_NONE.
    if (state.destinations & (LOG_TO_STDERR | LOG_TO_SYSTEM_DEBUG_LOG) ||
        severity_ >= LOGGING_FATAL) {
      WriteAll(STDERR_FILENO, line);
    }
    if ((state.destinations & LOG_TO_FILE) && state.file >= 0) {
      WriteAll(state.file, line);
    }
    // Working on a copy keeps the sink alive even if another thread replaces it during the call.
    sink = state.sink;
  }
  // The sink runs outside the lock so that it may log itself.
  if (sink) {
    // The sink gets the bare message, without prefix or newline.
    sink(severity_, message);
  }
  // This comes last so that the destinations and the sink have the message before the process
  // ends.
  if (severity_ >= LOGGING_FATAL) {
    abort();
  }
}

CheckError::CheckError(const char* file, int line, const char* condition)
    : file_(file), line_(line) {
  stream_ << "Check failed: " << condition << ". ";
}

CheckError::~CheckError() {
  // A fatal line stops the process when it is written.
  LogMessage(file_, line_, LOGGING_FATAL).stream() << stream_.str();
  abort();
}

std::ostream& CheckError::stream() {
  return stream_;
}

}  // namespace logging
