#ifndef PLATFORM_WIN_LAST_INPUT_H_
#define PLATFORM_WIN_LAST_INPUT_H_

#include "platform/win/windows_types.h"

struct LASTINPUTINFO {
  UINT cbSize;
  DWORD dwTime;
};

// The 32-bit milliseconds tick count of the system; it wraps after 49 days.
DWORD GetTickCount();

// The tick of the last user input. No input device is watched here: the
// query fails (with a wrong size too) unless a test has set a tick.
BOOL GetLastInputInfo(LASTINPUTINFO* info);

namespace win {

#if defined(VIREO_TESTING)
// Fixes the tick count (until cleared); the real monotonic count otherwise.
void SetTickCountForTesting(DWORD tick);
void ClearTickCountForTesting();
// The last input's tick; the query succeeds from now on.
void SetLastInputTickForTesting(DWORD tick);
void ClearLastInputForTesting();
#endif

}  // namespace win

#endif  // PLATFORM_WIN_LAST_INPUT_H_
