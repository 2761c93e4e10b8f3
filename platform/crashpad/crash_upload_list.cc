/*
 * Turns the upload log into a list of times and report ids. LoadSync finds the directory through
 * the process's crash-reporter client and parses the text line by line, and GetUploads serves
 * copies from that result without reading the file again.
 */
#include "platform/crashpad/crash_upload_list.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "platform/base/files/file_path.h"
#include "platform/base/files/file_util.h"
#include "platform/crashpad/crash_reporter_client.h"

namespace crash_reporter {

CrashUploadList::CrashUploadList() = default;
CrashUploadList::~CrashUploadList() = default;

void CrashUploadList::LoadSync() {
  // Emptied before the early return below, so a failed reload drops the old entries and a repeated
  // load does not double them.
  uploads_.clear();
  CrashReporterClient* client = GetCrashReporterClient();
  base::FilePath dir;
  std::string log;
  if (!client || !client->GetCrashDumpDirectory(&dir) ||
      !base::ReadFileToString(dir.Append(kUploadLogName), &log)) {
    return;
  }
  size_t start = 0;
  while (start < log.size()) {
    size_t end = log.find('\n', start);
    if (end == std::string::npos) {
      // The last line may lack a newline; start then becomes log.size() + 1 and the loop ends.
      end = log.size();
    }
    std::string_view line(log.data() + start, end - start);
    start = end + 1;
    size_t comma = line.find(',');
    int64_t seconds = 0;
    // Both parts are required: "1700000000" and "1700000000," are skipped. The split is at the
    // first comma, so an id may contain further ones.
    if (comma == std::string_view::npos || comma + 1 == line.size()) {
      continue;
    }
    auto [rest, error] =
        std::from_chars(line.data(), line.data() + comma, seconds);
    // The number must fill everything before the comma; "12x,ab" stops at the x and is skipped, as
    // is ",ab" with no digits.
    if (error != std::errc() || rest != line.data() + comma) {
      continue;
    }
    uploads_.push_back(
        {base::Time::FromTimeT(seconds), std::string(line.substr(comma + 1))});
  }
}

std::vector<CrashUploadList::UploadInfo> CrashUploadList::GetUploads(
    size_t max_count) const {
  // Reversed before the cut, so the oldest go: a log of a, b, c with max_count 2 gives c, b.
  std::vector<UploadInfo> uploads(uploads_.rbegin(), uploads_.rend());
  if (uploads.size() > max_count) {
    uploads.resize(max_count);
  }
  return uploads;
}

}  // namespace crash_reporter
