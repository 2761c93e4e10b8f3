#ifndef SRC_COMMON_APP_CRASH_REPORTER_CLIENT_H_
#define SRC_COMMON_APP_CRASH_REPORTER_CLIENT_H_

#include <map>
#include <string>

#include "platform/base/synchronization/lock.h"
#include "platform/crashpad/crash_reporter_client.h"

namespace vireo {

// The runtime's crash-reporter client: the product's name and version, the
// crash-dump directory, and the upload settings that the crash-reporting
// module sets before it starts crash reporting. One per process, created on
// first use and never destroyed, as the crash reporter may ask it until the
// very end. The setters run on the main thread; the crash reporter reads
// from its own threads, so every setting is guarded by `lock_`.
class AppCrashReporterClient : public crash_reporter::CrashReporterClient {
 public:
  // Upload parameters that always carry the product's own values.
  static constexpr char kProductParameter[] = "prod";
  static constexpr char kVersionParameter[] = "ver";

  AppCrashReporterClient(const AppCrashReporterClient&) = delete;
  AppCrashReporterClient& operator=(const AppCrashReporterClient&) = delete;

  // The process's client, created on first use from any thread.
  static AppCrashReporterClient* Get();
  // Makes the process's client the crash reporter's, and moves the
  // crash-dump directory to the path of the crash-dump variable when that
  // is set and not empty.
  static void Install();

  void SetUploadUrl(const std::string& url);
  void SetUploadEnabled(bool enabled);
  void SetRateLimited(bool rate_limited);
  void SetCompressed(bool compressed);
  // Replaces every global parameter with those of `parameters`.
  void SetGlobalParameters(
      const std::map<std::string, std::string>& parameters);
  bool IsUploadEnabled();

  // crash_reporter::CrashReporterClient:
  void GetProductNameAndVersion(std::string* product_name,
                                std::string* version) override;
  void GetProductNameAndVersionWide(std::u16string* product_name,
                                    std::u16string* version) override;
  bool GetCrashDumpDirectory(base::FilePath* crash_dir) override;
  std::string GetUploadUrl() override;
  bool IsUnattended() override;
  bool IsRateLimited() override;
  bool ShouldCompressUploads() override;
  // The global parameters, then "prod" and "ver" with the product's values
  // over any of the same names.
  void BuildUploadParameters(
      std::map<std::string, std::string>* parameters) override;
  bool ReportsForProcessType(const std::string& process_type) override;

 private:
  AppCrashReporterClient();
  ~AppCrashReporterClient() override;

  base::Lock lock_;
  std::string upload_url_;                                // Guarded by lock_.
  bool upload_enabled_ = false;                           // Guarded by lock_.
  bool rate_limited_ = false;                             // Guarded by lock_.
  bool compressed_ = false;                               // Guarded by lock_.
  std::map<std::string, std::string> global_parameters_;  // Guarded by lock_.
};

}  // namespace vireo

#endif  // SRC_COMMON_APP_CRASH_REPORTER_CLIENT_H_
