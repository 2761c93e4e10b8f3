#ifndef PLATFORM_WIN_ERROR_MODE_H_
#define PLATFORM_WIN_ERROR_MODE_H_

#include "platform/win/windows_types.h"

inline constexpr UINT SEM_FAILCRITICALERRORS = 0x0001;
inline constexpr UINT SEM_NOGPFAULTERRORBOX = 0x0002;

// The process's error mode. It only decides which error dialogs Windows
// shows, so here it is a process-wide value whose changes are journalled.
UINT GetErrorMode();
// Returns the previous mode.
UINT SetErrorMode(UINT mode);

#endif  // PLATFORM_WIN_ERROR_MODE_H_
