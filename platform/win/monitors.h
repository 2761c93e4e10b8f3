#ifndef PLATFORM_WIN_MONITORS_H_
#define PLATFORM_WIN_MONITORS_H_

#include <optional>

#include "platform/win/window_world.h"

// Monitor enumeration and device names over the window world's monitors:
// monitor i (from 0) is "\\.\DISPLAY<i + 1>". UI thread only.

struct MONITORINFOEXW : MONITORINFO {
  WCHAR szDevice[32];
};
static_assert(sizeof(MONITORINFOEXW) == 104);

using MONITORENUMPROC = BOOL (*)(HMONITOR monitor,
                                 void* device_context,
                                 RECT* rect,
                                 LPARAM data);

// Calls `callback` for each monitor in order until it answers FALSE.
BOOL EnumDisplayMonitors(void* device_context,
                         const RECT* clip,
                         MONITORENUMPROC callback,
                         LPARAM data);
// The monitor's rectangles and device name; `info->cbSize` must be 104.
BOOL GetMonitorInfoW(HMONITOR monitor, MONITORINFOEXW* info);

namespace win {

#if defined(VIREO_TESTING)
// The monitor at `index` cannot be read (none: every one can).
void SetUnreadableMonitorForTesting(std::optional<size_t> index);
// The monitor at `index` carries the first monitor's device name.
void SetDuplicateMonitorNameForTesting(std::optional<size_t> index);
#endif

}  // namespace win

#endif  // PLATFORM_WIN_MONITORS_H_
