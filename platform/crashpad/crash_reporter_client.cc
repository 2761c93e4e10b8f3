#include "platform/crashpad/crash_reporter_client.h"

#include <atomic>

#include "platform/base/platform_journal.h"

namespace crash_reporter {
namespace {
std::atomic<CrashReporterClient*> g_client{nullptr};
std::atomic<bool> g_started{false};
}  // namespace

CrashReporterClient::CrashReporterClient() = default;
CrashReporterClient::~CrashReporterClient() = default;

void SetCrashReporterClient(CrashReporterClient* client) {
  g_client = client;
}

CrashReporterClient* GetCrashReporterClient() {
  return g_client;
}

void InitializeCrashReporting(bool initial_client,
                              const std::string& process_type) {
  base::PlatformJournal::Record(
      std::string("crash_reporter.InitializeCrashReporting(") +
      (initial_client ? "initial" : "not-initial") + "," + process_type + ")");
  g_started = true;
}

bool IsCrashReportingStarted() {
  return g_started;
}

}  // namespace crash_reporter
