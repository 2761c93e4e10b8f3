#ifndef PLATFORM_WIN_FOREGROUND_WINDOW_H_
#define PLATFORM_WIN_FOREGROUND_WINDOW_H_

#include <vector>

#include "platform/win/window_world.h"

// Which window the system lets into the foreground. UI thread only.

// Brings a live window to the foreground, unless a test refuses it.
BOOL SetForegroundWindow(HWND hwnd);

namespace win {

#if defined(VIREO_TESTING)
// Whether later requests succeed (true by default).
void SetForegroundAllowedForTesting(bool allowed);
// Every window asked for, oldest first.
const std::vector<HWND>& ForegroundRequestsForTesting();
#endif

}  // namespace win

#endif  // PLATFORM_WIN_FOREGROUND_WINDOW_H_
