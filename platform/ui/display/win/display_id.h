#ifndef PLATFORM_UI_DISPLAY_WIN_DISPLAY_ID_H_
#define PLATFORM_UI_DISPLAY_WIN_DISPLAY_ID_H_

#include <cstdint>

#include "platform/win/monitors.h"

namespace display::win {

// The engine's display id of the monitor `info` describes: that of the
// screen's display with its rectangle; -1 when none has it.
int64_t DisplayIdFromMonitorInfo(const MONITORINFOEXW& info);

}  // namespace display::win

#endif  // PLATFORM_UI_DISPLAY_WIN_DISPLAY_ID_H_
