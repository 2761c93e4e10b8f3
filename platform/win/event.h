#ifndef PLATFORM_WIN_EVENT_H_
#define PLATFORM_WIN_EVENT_H_

#include "platform/win/windows_types.h"

// Named events shared between processes, and waiting on an event or a
// process handle. On this build a named event is a small shared-memory
// object of the user's, named after the event, holding a futex word; its
// handle is the object's descriptor. Unnamed events are not offered.

inline constexpr DWORD WAIT_OBJECT_0 = 0;
inline constexpr DWORD WAIT_TIMEOUT = 258;
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;

// Creates the event `name`, or opens it when another process made it
// first; `manual_reset` must be true (a set event stays set). Null, with
// nothing made, when `name` is null or empty or the object cannot be had.
// `attributes` are not used.
HANDLE CreateEventW(void* attributes,
                    BOOL manual_reset,
                    BOOL initial_state,
                    LPCWSTR name);
// Sets the event and wakes every process that waits on it. False for a
// handle that is not an event.
BOOL SetEvent(HANDLE event);
// Waits up to `milliseconds` (or INFINITE) for an event to be set or for a
// process to end (any other descriptor is waited on until it is readable).
// WAIT_FAILED at once for a null or pseudo handle.
DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds);

namespace win::internal {

// Called by `CloseHandle` for every descriptor it closes: forgets an event
// and removes its name, so a later create starts a fresh event. True when
// `fd` was an event.
bool ForgetEvent(int fd);

}  // namespace win::internal

#endif  // PLATFORM_WIN_EVENT_H_
