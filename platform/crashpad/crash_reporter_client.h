#ifndef PLATFORM_CRASHPAD_CRASH_REPORTER_CLIENT_H_
#define PLATFORM_CRASHPAD_CRASH_REPORTER_CLIENT_H_

#include <map>
#include <string>

namespace base {
class FilePath;
}

namespace crash_reporter {

// The embedder's answers to the crash reporter. The defaults report nothing:
// empty names, no dump directory, no upload address, no parameters and no
// process type.
class CrashReporterClient {
 public:
  CrashReporterClient();
  virtual ~CrashReporterClient();

  virtual void GetProductNameAndVersion(std::string* product_name,
                                        std::string* version);
  virtual void GetProductNameAndVersionWide(std::u16string* product_name,
                                            std::u16string* version);
  // False, leaving `crash_dir` as it was, when there is no directory.
  virtual bool GetCrashDumpDirectory(base::FilePath* crash_dir);
  virtual std::string GetUploadUrl();
  // Unattended: reports are kept, never offered for upload.
  virtual bool IsUnattended();
  virtual bool IsRateLimited();
  virtual bool ShouldCompressUploads();
  // Adds the parameters every report carries to `parameters`.
  virtual void BuildUploadParameters(
      std::map<std::string, std::string>* parameters);
  // Whether processes of `process_type` send crash reports.
  virtual bool ReportsForProcessType(const std::string& process_type);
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
