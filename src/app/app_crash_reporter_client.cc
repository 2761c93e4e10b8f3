#include "src/app/app_crash_reporter_client.h"

namespace vireo {

AppCrashReporterClient::AppCrashReporterClient() = default;
AppCrashReporterClient::~AppCrashReporterClient() = default;

// static
void AppCrashReporterClient::Install() {
  // Never destroyed: the crash reporter may ask it until the very end.
  static AppCrashReporterClient* client = new AppCrashReporterClient;
  crash_reporter::SetCrashReporterClient(client);
}

}  // namespace vireo
