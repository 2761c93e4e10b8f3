#ifndef PLATFORM_CRASHPAD_CRASH_UPLOAD_LIST_H_
#define PLATFORM_CRASHPAD_CRASH_UPLOAD_LIST_H_

#include <cstddef>
#include <string>
#include <vector>

#include "platform/base/memory/ref_counted.h"
#include "platform/base/time/time.h"

namespace crash_reporter {

// The reports the crash handler has uploaded, read from the upload log in
// the crash-dump directory of the process's crash-reporter client: one
// report per line, "seconds since the epoch,report id", newest last. Lines
// that do not parse are skipped. Lives on the thread that made it.
class CrashUploadList : public base::RefCounted<CrashUploadList> {
 public:
  struct UploadInfo {
    base::Time upload_time;
    std::string upload_id;
  };

  // The upload log's name inside the crash-dump directory.
  static constexpr char kUploadLogName[] = "uploads.log";

  CrashUploadList();
  CrashUploadList(const CrashUploadList&) = delete;
  CrashUploadList& operator=(const CrashUploadList&) = delete;

  // Reads the log; blocks. A missing log is an empty list.
  void LoadSync();
  // The newest `max_count` uploads, newest first.
  std::vector<UploadInfo> GetUploads(size_t max_count) const;

 private:
  friend class base::RefCounted<CrashUploadList>;
  ~CrashUploadList();

  std::vector<UploadInfo> uploads_;  // Oldest first.
};

}  // namespace crash_reporter

#endif  // PLATFORM_CRASHPAD_CRASH_UPLOAD_LIST_H_
