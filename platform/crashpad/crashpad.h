#ifndef PLATFORM_CRASHPAD_CRASHPAD_H_
#define PLATFORM_CRASHPAD_CRASHPAD_H_

#include <string>

namespace crash_reporter {

// Starts the crash handler that runs from this executable. There is no
// crash handler on this build: the call is recorded in the platform journal
// as "crash_reporter.InitializeCrashpadWithEmbeddedHandler(initial or
// not-initial,process type,user-data directory,executable)" and
// `IsCrashReportingStarted` then answers true.
void InitializeCrashpadWithEmbeddedHandler(bool initial_client,
                                           const std::string& process_type,
                                           const std::string& user_data_dir,
                                           const std::string& exe_path);

}  // namespace crash_reporter

#endif  // PLATFORM_CRASHPAD_CRASHPAD_H_
