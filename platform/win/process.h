#ifndef PLATFORM_WIN_PROCESS_H_
#define PLATFORM_WIN_PROCESS_H_

#include "platform/win/windows_types.h"

// Process handles. On this build a process handle holds a Linux pidfd (the
// descriptor number is the handle value), so it can be polled for the
// process's end. The values -1 to -12 are pseudo handles; -1 stands for the
// current process and the others are refused.

inline constexpr DWORD DUPLICATE_CLOSE_SOURCE = 0x1;
inline constexpr DWORD DUPLICATE_SAME_ACCESS = 0x2;
inline constexpr DWORD PROCESS_QUERY_INFORMATION = 0x400;
inline constexpr DWORD STILL_ACTIVE = 259;

// The pseudo handle of the current process; it needs no closing.
HANDLE GetCurrentProcess();
DWORD GetCurrentProcessId();
// The id of the process behind `process`, or 0 when the handle is not a
// process handle or its process has been reaped.
DWORD GetProcessId(HANDLE process);

// Opens the process `pid`; null when it does not exist. Access rights do not
// exist for a pidfd, so `access` is not checked.
HANDLE OpenProcess(DWORD access, BOOL inherit, DWORD pid);

// Duplicates `source` into `*target`. Both processes must be the current
// one: this build cannot reach into another process's descriptors. The
// duplicate of the current process's pseudo handle is a real handle. Fails
// for invalid handles or a null `target`.
BOOL DuplicateHandle(HANDLE source_process,
                     HANDLE source,
                     HANDLE target_process,
                     HANDLE* target,
                     DWORD access,
                     BOOL inherit,
                     DWORD options);

BOOL CloseHandle(HANDLE handle);

// Stores `STILL_ACTIVE` while the process runs, else its exit code. The
// exit code of a process is known only when it is a child of this process
// that has not been reaped; for another process that ended this fails. A
// child ended by a signal reports 128 plus the signal number, as shells do.
BOOL GetExitCodeProcess(HANDLE process, DWORD* exit_code);

namespace win {

HANDLE HandleFromFd(int fd);
// The descriptor a handle holds, or -1 for null and pseudo handles.
int FdFromHandle(HANDLE handle);

}  // namespace win

// Machine codes of `IsWow64Process2`.
inline constexpr uint16_t IMAGE_FILE_MACHINE_UNKNOWN = 0;
inline constexpr uint16_t IMAGE_FILE_MACHINE_AMD64 = 0x8664;
inline constexpr uint16_t IMAGE_FILE_MACHINE_ARM64 = 0xAA64;

// The machine the process's code is built for (unknown when it runs
// natively) and the machine it runs on. This build runs natively: the
// native machine is the kernel's.
BOOL IsWow64Process2(HANDLE process,
                     uint16_t* process_machine,
                     uint16_t* native_machine);

#endif  // PLATFORM_WIN_PROCESS_H_
