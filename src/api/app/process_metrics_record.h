#ifndef SRC_API_APP_PROCESS_METRICS_RECORD_H_
#define SRC_API_APP_PROCESS_METRICS_RECORD_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-primitive.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/base/process/process_metrics.h"
#include "platform/win/windows_types.h"

namespace vireo {

// The mandatory integrity level of a process, from its access token.
enum class IntegrityLevel : int32_t {
  kUnknown = 0,
  kUntrusted = 1,
  kLow = 2,
  kMedium = 3,
  kHigh = 4,
};

// The level of a token whose mandatory label ends in `rid`. System (0x4000)
// and above is reported as unknown.
IntegrityLevel IntegrityLevelFromRid(uint32_t rid);

// True for untrusted and low: such a process is reported as sandboxed. An
// unknown level is not.
bool IsLowIntegrityLevel(IntegrityLevel level);

// One text per level; values outside the enumeration read as unknown.
v8::Local<v8::String> ConvertIntegrityLevelToV8(v8::Isolate* isolate,
                                                IntegrityLevel level);

// Byte counts of a process's memory; all zero when they cannot be read.
struct ProcessMemory {
  uint64_t working_set_size = 0;
  uint64_t peak_working_set_size = 0;
  uint64_t private_bytes = 0;
};

// What the application object knows of one process of the application (the
// browser process or a child), made when the process is first seen. Keeps a
// handle of its own on the process, so the figures stay readable while the
// record lives. Owned by the application object's process table; lives on
// the UI thread.
class ProcessStatsRecord {
 public:
  // `kind` is the engine's process type, kept as given. `process` stays the
  // caller's: the record duplicates it. When that fails the record holds no
  // process, and its queries give zeros and an unknown level.
  ProcessStatsRecord(int32_t kind,
                     HANDLE process,
                     std::string service_name,
                     std::string display_name);
  ProcessStatsRecord(const ProcessStatsRecord&) = delete;
  ProcessStatsRecord& operator=(const ProcessStatsRecord&) = delete;
  // Closes the record's handle.
  ~ProcessStatsRecord();

  int32_t kind() const { return kind_; }
  // Null when the duplication failed.
  HANDLE process() const { return process_; }
  const std::string& service_name() const { return service_name_; }
  const std::string& display_name() const { return display_name_; }

  // 0 without a process, or once it has been reaped.
  DWORD GetProcessId() const;
  ProcessMemory QueryMemory() const;
  // The process's CPU figures; null when the record holds no process.
  base::ProcessMetrics* metrics() { return metrics_.get(); }
  // Linux processes carry no integrity label: always unknown here.
  IntegrityLevel QueryIntegrityLevel() const;

 private:
  const int32_t kind_;
  HANDLE process_ = nullptr;  // Owned; closed by the destructor.
  std::unique_ptr<base::ProcessMetrics> metrics_;
  const std::string service_name_;
  const std::string display_name_;
};

}  // namespace vireo

#endif  // SRC_API_APP_PROCESS_METRICS_RECORD_H_
