/*
 * Derives CPU time, CPU percentage and start time from the text files under /proc. ReadStatField
 * fetches one numbered field of a process's stat file through StatFields, and the callers convert
 * its clock ticks with the rate from sysconf. The percentage needs two readings, so
 * GetPlatformIndependentCPUUsage keeps the last one in the object.
 */
#include "platform/base/process/process_metrics.h"

#include <unistd.h>

#include <charconv>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/files/file_path.h"
#include "platform/base/files/file_util.h"

namespace base {
namespace {

// The fields of /proc/<pid>/stat after the command, which may hold spaces
// and parentheses: field 3 (the state) comes first.
std::vector<std::string_view> StatFields(const std::string& stat) {
  std::vector<std::string_view> fields;
  // The last parenthesis ends the command even if the command holds one: "7 (a) b) S 1" yields "S"
  // and "1". The returned views point into the caller's string, which must outlive them.
  size_t close = stat.rfind(')');
  if (close == std::string::npos) {
    return fields;
  }
  std::string_view rest(stat);
  rest.remove_prefix(close + 1);
  while (!rest.empty()) {
    size_t start = rest.find_first_not_of(' ');
    if (start == std::string_view::npos) {
      break;
    }
    rest.remove_prefix(start);
    size_t end = rest.find(' ');
    fields.push_back(rest.substr(0, end));
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
  }
  return fields;
}

bool ReadStatField(pid_t pid, size_t field, uint64_t* value) {
  std::string stat;
  if (!ReadFileToString(FilePath("/proc/" + std::to_string(pid) + "/stat"),
                        &stat)) {
    return false;
  }
  std::vector<std::string_view> fields = StatFields(stat);
  // Field numbers count from 1, and the first two are gone.
  if (field < 3 || field - 3 >= fields.size()) {
    return false;
  }
  // Field 14 is at index 11.
  std::string_view text = fields[field - 3];
  return std::from_chars(text.data(), text.data() + text.size(), *value).ec ==
         std::errc();
}

}  // namespace

// static
std::unique_ptr<ProcessMetrics> ProcessMetrics::CreateProcessMetrics(
    pid_t pid) {
  // The constructor is private, so std::make_unique could not call it.
  return std::unique_ptr<ProcessMetrics>(new ProcessMetrics(pid));
}

ProcessMetrics::ProcessMetrics(pid_t pid) : pid_(pid) {}
ProcessMetrics::~ProcessMetrics() = default;

std::optional<TimeDelta> ProcessMetrics::GetCumulativeCPUUsage() {
  uint64_t user = 0;
  uint64_t system = 0;
  const long ticks = sysconf(_SC_CLK_TCK);
  if (ticks <= 0 || !ReadStatField(pid_, 14, &user) ||
      !ReadStatField(pid_, 15, &system)) {
    return std::nullopt;
  }
  // Multiplying first keeps the fraction: 250 ticks at 100 per second give 2,500,000 microseconds,
  // while dividing first would give only 2 whole seconds.
  return Microseconds(static_cast<int64_t>((user + system) * 1000000 /
                                           static_cast<uint64_t>(ticks)));
}

double ProcessMetrics::GetPlatformIndependentCPUUsage() {
  std::optional<TimeDelta> cpu = GetCumulativeCPUUsage();
  TimeTicks now = TimeTicks::Now();
  double usage = 0;
  if (cpu && last_cpu_ && now > last_reading_) {
    // Half a second of CPU time over two seconds gives 25. A process busy on several processors
    // can exceed 100.
    usage = 100.0 * (*cpu - *last_cpu_).InSecondsF() /
            (now - last_reading_).InSecondsF();
  }
  // A failed reading is stored as well, so the call after it also returns 0 and starts a new
  // baseline.
  last_cpu_ = cpu;
  last_reading_ = now;
  return usage;
}

Time ProcessMetrics::GetCreationTime() const {
  uint64_t start_ticks = 0;
  std::string stat;
  const long ticks = sysconf(_SC_CLK_TCK);
  // Field 22 is the start time in ticks since boot, so the boot time from /proc/stat has to be
  // added.
  if (ticks <= 0 || !ReadStatField(pid_, 22, &start_ticks) ||
      !ReadFileToString(FilePath("/proc/stat"), &stat)) {
    return Time();
  }
  // The leading newline ties the match to the start of a line. The whole pattern is 7 characters
  // long, which is the offset to the number.
  size_t btime = stat.find("\nbtime ");
  uint64_t boot = 0;
  if (btime == std::string::npos ||
      std::from_chars(stat.data() + btime + 7, stat.data() + stat.size(), boot)
              .ec != std::errc()) {
    return Time();
  }
  // A boot time of 1000 and 250 ticks at 100 per second give 1002.5.
  return Time::FromSecondsSinceUnixEpoch(static_cast<double>(boot) +
                                         static_cast<double>(start_ticks) /
                                             static_cast<double>(ticks));
}

}  // namespace base
