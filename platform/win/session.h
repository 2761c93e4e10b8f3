#ifndef PLATFORM_WIN_SESSION_H_
#define PLATFORM_WIN_SESSION_H_

#include <optional>
#include <vector>

#include "platform/win/window_world.h"
#include "platform/win/windows_types.h"

// The user's session: windows registered for its change notices, suspend
// and resume registrations, and the session id of processes. UI thread.

inline constexpr UINT WM_WTSSESSION_CHANGE = 0x02B1;
inline constexpr WPARAM WTS_SESSION_LOGON = 5;
inline constexpr WPARAM WTS_SESSION_LOCK = 7;
inline constexpr WPARAM WTS_SESSION_UNLOCK = 8;
inline constexpr DWORD NOTIFY_FOR_THIS_SESSION = 0;
inline constexpr DWORD DEVICE_NOTIFY_WINDOW_HANDLE = 0;

using HPOWERNOTIFY = void*;

BOOL WTSRegisterSessionNotification(HWND hwnd, DWORD flags);
BOOL WTSUnRegisterSessionNotification(HWND hwnd);
HPOWERNOTIFY RegisterSuspendResumeNotification(HANDLE recipient, DWORD flags);
BOOL UnregisterSuspendResumeNotification(HPOWERNOTIFY registration);
// The session of the process; only the current process is known here.
BOOL ProcessIdToSessionId(DWORD process_id, DWORD* session_id);

namespace win {

#if defined(VIREO_TESTING)
// The current process's session (1 by default); none makes the query fail.
void SetProcessSessionIdForTesting(std::optional<DWORD> session_id);
// The system tells every registered window that session `session_id`
// changed by `code`; what each window's procedure answered, in order.
std::vector<LRESULT> DeliverSessionChangeForTesting(WPARAM code,
                                                    DWORD session_id);
int SessionRegistrationCountForTesting();
int SuspendResumeRegistrationCountForTesting();
#endif

}  // namespace win

#endif  // PLATFORM_WIN_SESSION_H_
