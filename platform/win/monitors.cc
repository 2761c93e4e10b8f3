/*
 * Presents the window world's monitors through enumeration and info calls. A monitor's handle
 * encodes its position in the list, so the info call recovers the index from the handle alone and
 * builds the device name from it. Two optional indices change what the info call answers: one
 * monitor can be made unreadable, and one can take the first monitor's name.
 */
#include "platform/win/monitors.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace {

std::optional<size_t> g_unreadable;
std::optional<size_t> g_duplicate;

HMONITOR HandleOf(size_t index) {
  // Index 0 gives 16 and index 2 gives 48; adding one keeps the first handle from being null.
  return reinterpret_cast<HMONITOR>((index + 1) * 16);
}

}  // namespace

BOOL EnumDisplayMonitors(void* device_context,
                         const RECT* /*clip*/,
                         MONITORENUMPROC callback,
                         LPARAM data) {
  if (!callback) {
    return FALSE;
  }
  // A local copy, so a callback that changes the monitors does not disturb the loop.
  const std::vector<win::MonitorSpec> monitors = win::GetMonitorsForTesting();
  for (size_t i = 0; i < monitors.size(); ++i) {
    RECT rect = monitors[i].bounds;
    if (!callback(HandleOf(i), device_context, &rect, data)) {
      break;
    }
  }
  return TRUE;
}

BOOL GetMonitorInfoW(HMONITOR monitor, MONITORINFOEXW* info) {
  if (!info || info->cbSize != sizeof(MONITORINFOEXW)) {
    return FALSE;
  }
  // Reverses HandleOf: 48 / 16 - 1 is 2. A null handle wraps round to the largest size_t.
  const size_t index = reinterpret_cast<uintptr_t>(monitor) / 16 - 1;
  // The cast picks the MONITORINFO overload; without it this function would call itself.
  if (g_unreadable == index ||
      !GetMonitorInfoW(monitor, static_cast<MONITORINFO*>(info))) {
    return FALSE;
  }
  const size_t number = g_duplicate == index ? 1 : index + 1;
  const std::u16string name = u"\\\\.\\DISPLAY" + [](size_t n) {
    std::u16string digits;
    for (char c : std::to_string(n)) {
      digits += static_cast<char16_t>(c);
    }
    return digits;
  }(number);
  // Clearing the whole array leaves a NUL after the name. The prefix takes 11 characters and a
  // 64-bit number at most 20 digits, so at least one of the 32 stays free.
  std::fill(std::begin(info->szDevice), std::end(info->szDevice), u'\0');
  std::copy(name.begin(), name.end(), info->szDevice);
  return TRUE;
}

namespace win {

#if defined(VIREO_TESTING)
void SetUnreadableMonitorForTesting(std::optional<size_t> index) {
  g_unreadable = index;
}

void SetDuplicateMonitorNameForTesting(std::optional<size_t> index) {
  g_duplicate = index;
}
#endif

}  // namespace win
