/*
 * Implements process handles on top of Linux descriptors, where the handle's value is the
 * descriptor number and -1 means the current process. Opening a process yields a pidfd; the id is
 * read back from the descriptor's entry under /proc, and polling the descriptor tells whether the
 * process has ended. Calls that take a handle deal with the pseudo handle first, because it has no
 * descriptor behind it. Handles from OpenProcess and DuplicateHandle are descriptors of at least
 * 1, since 0 would be a null handle, and they stay open until closed.
 */
#include "platform/win/process.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/win/event.h"

namespace {

// Descriptor 0 would read as a null handle.
int MoveAboveZero(int fd) {
  // A failed open (-1) passes through unchanged for the caller to test.
  if (fd != 0) {
    return fd;
  }
  // Asks for the lowest free descriptor from 1 up. The original 0 is closed even if this fails, so
  // nothing leaks.
  int moved = fcntl(fd, F_DUPFD_CLOEXEC, 1);
  close(fd);
  return moved;
}

bool SetInheritable(int fd, bool inherit) {
  int flags = fcntl(fd, F_GETFD);
  if (flags < 0) {
    return false;
  }
  // Inheriting means surviving exec, so the flag is cleared to inherit and set otherwise; other
  // descriptor flags are kept.
  flags = inherit ? (flags & ~FD_CLOEXEC) : (flags | FD_CLOEXEC);
  return fcntl(fd, F_SETFD, flags) == 0;
}

// The pid a pidfd refers to, from its fdinfo: -1 once the process is
// reaped, 0 when `fd` is no pidfd.
long PidOfDescriptor(int fd) {
  char path[64];
  snprintf(path, sizeof(path), "/proc/self/fdinfo/%d", fd);
  int info = open(path, O_RDONLY | O_CLOEXEC);
  if (info < 0) {
    return 0;
  }
  char text[1024];
  ssize_t got = read(info, text, sizeof(text));
  close(info);
  if (got <= 0) {
    return 0;
  }
  // The buffer has no closing NUL, so the view's length is what bounds the search and the parse.
  std::string_view contents(text, static_cast<size_t>(got));
  // The leading newline ties the match to the start of a line, so a longer key ending in the same
  // letters does not match.
  constexpr std::string_view kKey = "\nPid:\t";
  size_t at = contents.find(kKey);
  if (at == std::string_view::npos) {
    return 0;
  }
  contents.remove_prefix(at + kKey.size());
  long pid = 0;
  // Stops at the end of the digits and accepts a minus sign, so "-1" for a reaped process comes
  // through; `pid` stays 0 if there is no number.
  std::from_chars(contents.data(), contents.data() + contents.size(), pid);
  return pid;
}

bool IsCurrentProcess(HANDLE process) {
  // Accepts a real handle to this process as well as the pseudo handle.
  return process == GetCurrentProcess() ||
         GetProcessId(process) == GetCurrentProcessId();
}

bool HasEnded(int pidfd) {
  pollfd entry = {pidfd, POLLIN, 0};
  int ready;
  do {
    // A timeout of 0 makes this a check and not a wait. A pidfd becomes readable when its process
    // ends; a signal during the call only repeats it.
    ready = poll(&entry, 1, 0);
  } while (ready < 0 && errno == EINTR);
  return ready > 0 && (entry.revents & (POLLIN | POLLHUP)) != 0;
}

}  // namespace

namespace win {

HANDLE HandleFromFd(int fd) {
  return reinterpret_cast<HANDLE>(static_cast<intptr_t>(fd));
}

int FdFromHandle(HANDLE handle) {
  intptr_t value = reinterpret_cast<intptr_t>(handle);
  // Null is 0 and pseudo handles are negative, so both are refused, as is a value too large for an
  // int.
  if (value <= 0 || value > INT_MAX) {
    return -1;
  }
  return static_cast<int>(value);
}

}  // namespace win

HANDLE GetCurrentProcess() {
  return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));
}

DWORD GetCurrentProcessId() {
  return static_cast<DWORD>(getpid());
}

DWORD GetProcessId(HANDLE process) {
  if (process == GetCurrentProcess()) {
    return GetCurrentProcessId();
  }
  int fd = win::FdFromHandle(process);
  if (fd < 0) {
    return 0;
  }
  long pid = PidOfDescriptor(fd);
  // Both -1 (reaped) and 0 (no pidfd) become 0 here.
  return pid > 0 ? static_cast<DWORD>(pid) : 0;
}

HANDLE OpenProcess(DWORD /*access*/, BOOL inherit, DWORD pid) {
  // Checked before the cast, since a larger value would turn into a negative pid_t.
  if (pid == 0 || pid > static_cast<DWORD>(INT_MAX)) {
    return nullptr;
  }
  // The C library declares no wrapper usable from C++ here.
  int fd = MoveAboveZero(
      static_cast<int>(syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0)));
  if (fd < 0) {
    return nullptr;
  }
  // pidfd_open sets close-on-exec itself, so only the inheritable case needs a change.
  if (inherit && !SetInheritable(fd, true)) {
    close(fd);
    return nullptr;
  }
  return win::HandleFromFd(fd);
}

BOOL DuplicateHandle(HANDLE source_process,
                     HANDLE source,
                     HANDLE target_process,
                     HANDLE* target,
                     DWORD /*access*/,
                     BOOL inherit,
                     DWORD options) {
  if (!target || !IsCurrentProcess(source_process) ||
      !IsCurrentProcess(target_process)) {
    return FALSE;
  }
  // The pseudo handle has no descriptor to copy, so a pidfd for this process is opened instead.
  if (source == GetCurrentProcess()) {
    HANDLE self =
        OpenProcess(PROCESS_QUERY_INFORMATION, inherit, GetCurrentProcessId());
    if (!self) {
      return FALSE;
    }
    *target = self;
    return TRUE;
  }
  int fd = win::FdFromHandle(source);
  if (fd < 0) {
    return FALSE;
  }
  // The minimum of 1 keeps the copy from becoming a null handle.
  int copy = fcntl(fd, inherit ? F_DUPFD : F_DUPFD_CLOEXEC, 1);
  // As on Windows, the source goes even when the copy fails.
  if (options & DUPLICATE_CLOSE_SOURCE) {
    close(fd);
  }
  if (copy < 0) {
    return FALSE;
  }
  *target = win::HandleFromFd(copy);
  return TRUE;
}

BOOL CloseHandle(HANDLE handle) {
  if (handle == GetCurrentProcess()) {
    return TRUE;
  }
  int fd = win::FdFromHandle(handle);
  if (fd < 0) {
    return FALSE;
  }
  // Done while the number still belongs to this handle: once it is closed, another open may
  // receive the same number.
  win::internal::ForgetEvent(fd);
  return close(fd) == 0 ? TRUE : FALSE;
}

BOOL GetExitCodeProcess(HANDLE process, DWORD* exit_code) {
  if (!exit_code) {
    return FALSE;
  }
  if (process == GetCurrentProcess()) {
    *exit_code = STILL_ACTIVE;
    return TRUE;
  }
  int fd = win::FdFromHandle(process);
  // Only 0 is refused. A reaped process gives -1 and goes on to waitid, which fails for it.
  if (fd < 0 || PidOfDescriptor(fd) == 0) {
    return FALSE;
  }
  if (!HasEnded(fd)) {
    *exit_code = STILL_ACTIVE;
    return TRUE;
  }
  // Leave the child to whoever reaps it.
  siginfo_t info = {};
  // WNOHANG avoids blocking and WNOWAIT leaves the child reapable, so asking again gives the same
  // answer. A process that is not a child makes waitid fail.
  if (waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(fd), &info,
             WEXITED | WNOHANG | WNOWAIT) != 0 ||
      info.si_pid == 0) {
    return FALSE;
  }
  // An exit status has eight bits and a signal adds 128, so SIGKILL (9) gives 137 and no ended
  // child can answer 259, the value of STILL_ACTIVE.
  if (info.si_code == CLD_EXITED) {
    *exit_code = static_cast<DWORD>(info.si_status);
  } else {
    *exit_code = 128 + static_cast<DWORD>(info.si_status);
  }
  return TRUE;
}

BOOL IsWow64Process2(HANDLE /*process*/,
                     uint16_t* process_machine,
                     uint16_t* native_machine) {
  utsname name;
  if (!process_machine || !native_machine || uname(&name) != 0) {
    return FALSE;
  }
  *process_machine = IMAGE_FILE_MACHINE_UNKNOWN;
  // The kernel's name decides: "x86_64" gives 0x8664, and a name other than the two listed gives
  // the unknown code while the call still succeeds.
  const std::string machine = name.machine;
  *native_machine = machine == "aarch64"  ? IMAGE_FILE_MACHINE_ARM64
                    : machine == "x86_64" ? IMAGE_FILE_MACHINE_AMD64
                                          : IMAGE_FILE_MACHINE_UNKNOWN;
  return TRUE;
}
