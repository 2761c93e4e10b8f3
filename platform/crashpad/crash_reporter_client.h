#ifndef PLATFORM_CRASHPAD_CRASH_REPORTER_CLIENT_H_
#define PLATFORM_CRASHPAD_CRASH_REPORTER_CLIENT_H_

#include <string>

namespace crash_reporter {

// The embedder's answers to the crash reporter. Do-nothing defaults.
class CrashReporterClient {
 public:
  CrashReporterClient();
  virtual ~CrashReporterClient();
};

// The process-wide client; not owned, it outlives crash reporting.
void SetCrashReporterClient(CrashReporterClient* client);
CrashReporterClient* GetCrashReporterClient();

// Starts crash reporting for this process. There is no crash handler to
// connect to on this build; the call is recorded in the platform journal and
// `IsCrashReportingStarted` then answers true.
void InitializeCrashReporting(bool initial_client,
                              const std::string& process_type);
bool IsCrashReportingStarted();

}  // namespace crash_reporter

#endif  // PLATFORM_CRASHPAD_CRASH_REPORTER_CLIENT_H_
