/*
 * Turns a client's process id from decimal text into an open process handle, and back into text.
 */
#include "platform/crashpad/client_data.h"

#include <charconv>
#include <climits>

#include "platform/win/process.h"

namespace crash_reporter {

// static
std::optional<CrashClientData> CrashClientData::ParseFromString(
    std::string_view text) {
  // `from_chars` alone would take a leading zero; digits only, canonical.
  if (text.empty() || text[0] < '1' || text[0] > '9') {
    return std::nullopt;
  }
  DWORD pid = 0;
  auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), pid);
  // The end check rejects trailing text such as "12x", and overflow arrives as an error.
  // 2147483648 fits a `DWORD` but exceeds `INT_MAX`, so it is refused too.
  if (error != std::errc() || end != text.data() + text.size() ||
      pid > static_cast<DWORD>(INT_MAX)) {
    return std::nullopt;
  }
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, pid);
  if (!process) {
    return std::nullopt;
  }
  CrashClientData data;
  data.process_id = pid;
  data.process_handle = process;
  return data;
}

std::string CrashClientData::ToString() const {
  return std::to_string(process_id);
}

}  // namespace crash_reporter
