/*
 * Holds the process's crash-reporter client and a flag that says whether crash reporting was
 * started. The base-class methods are the fallback answers an embedder gets for whatever it does
 * not override. Starting does not consult the client: both start functions write a journal entry
 * and then set the flag, which nothing here sets back to false.
 */
#include "platform/crashpad/crash_reporter_client.h"

#include <atomic>

#include "platform/base/platform_journal.h"
#include "platform/crashpad/crashpad.h"

namespace crash_reporter {
namespace {
// Atomic, so the pointer can be swapped and read from different threads. The atomic covers the
// pointer alone, not the state of the client behind it.
std::atomic<CrashReporterClient*> g_client{nullptr};
std::atomic<bool> g_started{false};
}  // namespace

CrashReporterClient::CrashReporterClient() = default;
CrashReporterClient::~CrashReporterClient() = default;

// Writes to neither argument, so the caller's strings keep what they held before the call.
void CrashReporterClient::GetProductNameAndVersion(
    std::string* /*product_name*/,
    std::string* /*version*/) {}

void CrashReporterClient::GetProductNameAndVersionWide(
    std::u16string* /*product_name*/,
    std::u16string* /*version*/) {}

// Returning false makes CrashUploadList::LoadSync stop before it touches the file system, which
// leaves its list empty.
bool CrashReporterClient::GetCrashDumpDirectory(base::FilePath* /*crash_dir*/) {
  return false;
}

std::string CrashReporterClient::GetUploadUrl() {
  return std::string();
}

bool CrashReporterClient::IsUnattended() {
  return true;
}

bool CrashReporterClient::IsRateLimited() {
  return false;
}

bool CrashReporterClient::ShouldCompressUploads() {
  return false;
}

void CrashReporterClient::BuildUploadParameters(
    std::map<std::string, std::string>* /*parameters*/) {}

bool CrashReporterClient::ReportsForProcessType(
    const std::string& /*process_type*/) {
  return false;
}

void SetCrashReporterClient(CrashReporterClient* client) {
  // Replaces the earlier client without deleting it. Null is accepted and means there is no
  // client, so users of the getter have to check for it.
  g_client = client;
}

CrashReporterClient* GetCrashReporterClient() {
  return g_client;
}

void InitializeCrashReporting(bool initial_client,
                              const std::string& process_type) {
  // An initial client with process type "gpu" is journaled as
  // "crash_reporter.InitializeCrashReporting(initial,gpu)".
  base::PlatformJournal::Record(
      std::string("crash_reporter.InitializeCrashReporting(") +
      (initial_client ? "initial" : "not-initial") + "," + process_type + ")");
  // Set after the entry is recorded, so a thread that sees true knows the Record call has
  // returned. A second start adds another entry and leaves the flag true.
  g_started = true;
}

void InitializeCrashpadWithEmbeddedHandler(bool initial_client,
                                           const std::string& process_type,
                                           const std::string& user_data_dir,
                                           const std::string& exe_path) {
  base::PlatformJournal::Record(
      std::string("crash_reporter.InitializeCrashpadWithEmbeddedHandler(") +
      (initial_client ? "initial" : "not-initial") + "," + process_type + "," +
      user_data_dir + "," + exe_path + ")");
  g_started = true;
}

bool IsCrashReportingStarted() {
  return g_started;
}

}  // namespace crash_reporter
