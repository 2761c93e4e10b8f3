#ifndef SRC_APP_APP_CRASH_REPORTER_CLIENT_H_
#define SRC_APP_APP_CRASH_REPORTER_CLIENT_H_

#include "platform/crashpad/crash_reporter_client.h"

namespace vireo {

// The runtime's crash-reporter client, one per process, alive until the
// process ends.
// TODO: the product annotation, upload parameters and dump directory.
class AppCrashReporterClient : public crash_reporter::CrashReporterClient {
 public:
  // Creates the process's client (once) and hands it to the crash reporter.
  static void Install();

 private:
  AppCrashReporterClient();
  ~AppCrashReporterClient() override;
};

}  // namespace vireo

#endif  // SRC_APP_APP_CRASH_REPORTER_CLIENT_H_
