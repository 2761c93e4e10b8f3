/*
 * Keeps a record per process that owns a duplicated handle and reports the process's memory, CPU
 * figures and integrity level. The constructor duplicates the handle first, then builds the CPU
 * metrics from the pid that handle gives. QueryMemory turns the same pid into /proc paths, reads
 * two text files and passes them to parsing helpers that yield bytes, or 0 for text they cannot
 * use. Separate functions map a RID to a level and a level to its script text; they depend on the
 * enumerators and the text table sharing one numbering.
 */
#include "src/api/app/process_metrics_record.h"

#include <unistd.h>

#include <array>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/files/file_path.h"
#include "platform/base/files/file_util.h"
#include "platform/base/strings/string_number_conversions.h"
#include "platform/base/strings/string_split.h"
#include "platform/gin/converter.h"
#include "platform/win/process.h"
#include "src/api/app/app_converter_names.h"

namespace vireo {
namespace {

// Lowest RID of each level above untrusted, in rising order; 0x4000
// (system) ends the table.
constexpr uint32_t kLowRid = 0x1000;
constexpr uint32_t kMediumRid = 0x2000;
constexpr uint32_t kHighRid = 0x3000;
constexpr uint32_t kSystemRid = 0x4000;

// Indexed by level.
constexpr std::array<const char*, 5> kIntegrityLevelTexts = {
    app_converter_names::kIntegrityUnknown,
    app_converter_names::kIntegrityUntrusted,
    app_converter_names::kIntegrityLow,
    app_converter_names::kIntegrityMedium,
    app_converter_names::kIntegrityHigh,
};

base::FilePath ProcFile(DWORD pid, std::string_view name) {
  return base::FilePath("/proc")
      .AppendASCII(base::NumberToString(pid))
      .AppendASCII(name);
}

// The kB figure of `key` in a /proc status file, in bytes; 0 when absent.
uint64_t StatusFieldBytes(std::string_view status, std::string_view key) {
  for (std::string_view line : base::SplitStringPiece(
           status, "\n", base::KEEP_WHITESPACE, base::SPLIT_WANT_NONEMPTY)) {
    // The colon must follow the key directly, so that a longer field name with the same beginning
    // does not match. For the key "VmRSS", a line "VmRSS: 1234 kB" leaves the fields "1234" and
    // "kB" and gives 1234 * 1024 = 1263616.
    if (!line.starts_with(key) || line.substr(key.size(), 1) != ":") {
      continue;
    }
    std::vector<std::string_view> fields = base::SplitStringPiece(
        line.substr(key.size() + 1), " \t", base::TRIM_WHITESPACE,
        base::SPLIT_WANT_NONEMPTY);
    uint64_t kilobytes = 0;
    if (fields.empty() || !base::StringToUint64(fields[0], &kilobytes)) {
      return 0;
    }
    return kilobytes * 1024;
  }
  return 0;
}

// Resident pages not shared with other processes, in bytes; 0 when the
// statm text does not read.
uint64_t PrivateBytesFromStatm(std::string_view statm) {
  std::vector<std::string_view> fields = base::SplitStringPiece(
      statm, " \n", base::TRIM_WHITESPACE, base::SPLIT_WANT_NONEMPTY);
  uint64_t resident = 0;
  uint64_t shared = 0;
  // The figures are pages: the second field is the resident set, the third its shared part.
  // Rejecting shared > resident keeps the unsigned subtraction from wrapping. With "5000 1200 300"
  // and 4096-byte pages the result is 900 * 4096 = 3686400.
  if (fields.size() < 3 || !base::StringToUint64(fields[1], &resident) ||
      !base::StringToUint64(fields[2], &shared) || shared > resident) {
    return 0;
  }
  return (resident - shared) * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}

}  // namespace

IntegrityLevel IntegrityLevelFromRid(uint32_t rid) {
  // Each test relies on the ones before it, so the bounds must stay in rising order: 0x2100 fails
  // the first two and passes the third, which gives medium.
  if (rid < kLowRid) {
    return IntegrityLevel::kUntrusted;
  }
  if (rid < kMediumRid) {
    return IntegrityLevel::kLow;
  }
  if (rid < kHighRid) {
    return IntegrityLevel::kMedium;
  }
  if (rid < kSystemRid) {
    return IntegrityLevel::kHigh;
  }
  return IntegrityLevel::kUnknown;
}

bool IsLowIntegrityLevel(IntegrityLevel level) {
  return level == IntegrityLevel::kUntrusted || level == IntegrityLevel::kLow;
}

v8::Local<v8::String> ConvertIntegrityLevelToV8(v8::Isolate* isolate,
                                                IntegrityLevel level) {
  // The unsigned cast turns a negative value into one far beyond the table, so a single comparison
  // covers both ends of the range.
  const auto index = static_cast<uint32_t>(level);
  const char* text = index < kIntegrityLevelTexts.size()
                         ? kIntegrityLevelTexts[index]
                         : app_converter_names::kIntegrityUnknown;
  return gin::StringToV8(isolate, text);
}

ProcessStatsRecord::ProcessStatsRecord(int32_t kind,
                                       HANDLE process,
                                       std::string service_name,
                                       std::string display_name)
    : kind_(kind),
      service_name_(std::move(service_name)),
      display_name_(std::move(display_name)) {
  HANDLE duplicate = nullptr;
  if (DuplicateHandle(GetCurrentProcess(), process, GetCurrentProcess(),
                      &duplicate, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
    process_ = duplicate;
    // process_ must be set by now, because the member GetProcessId reads it.
    metrics_ = base::ProcessMetrics::CreateProcessMetrics(
        static_cast<pid_t>(GetProcessId()));
  }
}

ProcessStatsRecord::~ProcessStatsRecord() {
  if (process_) {
    CloseHandle(process_);
  }
}

DWORD ProcessStatsRecord::GetProcessId() const {
  return process_ ? ::GetProcessId(process_) : 0;
}

ProcessMemory ProcessStatsRecord::QueryMemory() const {
  const DWORD pid = GetProcessId();
  if (pid == 0) {
    return {};
  }
  std::string status;
  std::string statm;
  // Both files must be read, or neither counts: a single failure gives all zeros rather than a
  // partly filled result.
  if (!base::ReadFileToString(ProcFile(pid, "status"), &status) ||
      !base::ReadFileToString(ProcFile(pid, "statm"), &statm)) {
    return {};
  }
  // The files are read by pid: when our handle's process was reaped
  // meanwhile, they may describe another process that took the pid.
  if (GetProcessId() != pid) {
    return {};
  }
  ProcessMemory memory;
  // VmRSS is the current resident size, VmHWM its highest value so far. A missing field leaves 0
  // in its own member only.
  memory.working_set_size = StatusFieldBytes(status, "VmRSS");
  memory.peak_working_set_size = StatusFieldBytes(status, "VmHWM");
  memory.private_bytes = PrivateBytesFromStatm(statm);
  return memory;
}

IntegrityLevel ProcessStatsRecord::QueryIntegrityLevel() const {
  // No process of this build has a mandatory label to read.
  return IntegrityLevel::kUnknown;
}

}  // namespace vireo
