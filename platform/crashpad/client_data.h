#ifndef PLATFORM_CRASHPAD_CLIENT_DATA_H_
#define PLATFORM_CRASHPAD_CLIENT_DATA_H_

#include <optional>
#include <string>
#include <string_view>

#include "platform/win/windows_types.h"

namespace crash_reporter {

// What the crash handler learns of its client from its command line. The
// text form is the client's process id in decimal: handles are not
// inherited across exec on this build, so the handler opens the client
// itself.
struct CrashClientData {
  // Parses `text` and opens the client's process. Empty on malformed text
  // (anything but a decimal number without sign or leading zero that fits a
  // process id) and when no such process exists. Outside input: never stops.
  static std::optional<CrashClientData> ParseFromString(std::string_view text);

  std::string ToString() const;

  DWORD process_id = 0;
  // Opened by `ParseFromString`; the caller owns it and closes it with
  // `CloseHandle`, or keeps it for the process, like an inherited handle.
  HANDLE process_handle = nullptr;
};

}  // namespace crash_reporter

#endif  // PLATFORM_CRASHPAD_CLIENT_DATA_H_
