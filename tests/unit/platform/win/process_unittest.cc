/*
 * Exercises process handles that are backed by file descriptors: opening, duplicating and closing
 * them, and reading exit codes. The tests fork a TestChild whose end they control, open a handle
 * to it by pid, and compare what the handle reports with what the child was told to do. Order
 * matters around the child's end: the exit code can be read once the child has ended but only
 * until Reap collects it, so WaitForEnd, which does not reap, comes in between.
 */
#include "platform/win/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include "tests/unit/platform/win/test_child.h"

namespace win {
namespace {

bool IsCloseOnExec(HANDLE handle) {
  // The handle must wrap an open descriptor: fcntl answers -1 on failure, and that value has this
  // bit set too.
  return (fcntl(FdFromHandle(handle), F_GETFD) & FD_CLOEXEC) != 0;
}

TEST(ProcessHandleTest, OpensAndDuplicatesAProcess) {
  TestChild child;
  ASSERT_TRUE(child.started());
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE,
                               static_cast<DWORD>(child.pid()));
  ASSERT_NE(process, nullptr);
  EXPECT_EQ(GetProcessId(process), static_cast<DWORD>(child.pid()));
  EXPECT_TRUE(IsCloseOnExec(process));

  // The inherit argument alone decides close-on-exec for the copy: FALSE sets the flag, TRUE
  // leaves it clear although the source handle has it set.
  for (BOOL inherit : {FALSE, TRUE}) {
    SCOPED_TRACE(inherit);
    HANDLE copy = nullptr;
    ASSERT_TRUE(DuplicateHandle(
        GetCurrentProcess(), process, GetCurrentProcess(), &copy,
        PROCESS_QUERY_INFORMATION, inherit, DUPLICATE_SAME_ACCESS));
    EXPECT_NE(copy, process);
    EXPECT_EQ(GetProcessId(copy), static_cast<DWORD>(child.pid()));
    EXPECT_EQ(IsCloseOnExec(copy), !inherit);
    EXPECT_TRUE(CloseHandle(copy));
  }
  EXPECT_TRUE(CloseHandle(process));
  // The first close released the descriptor and nothing has reopened its number, so a second close
  // must fail.
  EXPECT_FALSE(CloseHandle(process));
}

TEST(ProcessHandleTest, DuplicatingThePseudoHandleGivesARealOne) {
  HANDLE self = nullptr;
  ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(),
                              GetCurrentProcess(), &self, 0, FALSE,
                              DUPLICATE_SAME_ACCESS));
  EXPECT_NE(self, GetCurrentProcess());
  EXPECT_GE(FdFromHandle(self), 1);
  EXPECT_EQ(GetProcessId(self), GetCurrentProcessId());
  EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(getpid()));
  // A real handle to this process serves as the process argument too.
  HANDLE copy = nullptr;
  EXPECT_TRUE(DuplicateHandle(self, self, GetCurrentProcess(), &copy, 0, FALSE,
                              DUPLICATE_SAME_ACCESS));
  CloseHandle(copy);
  CloseHandle(self);
}

TEST(ProcessHandleTest, RefusesInvalidHandles) {
  // Opened before the pipe, since a later open could take over the number of the closed
  // descriptor.
  HANDLE other_process = OpenProcess(0, FALSE, static_cast<DWORD>(getppid()));
  ASSERT_NE(other_process, nullptr);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);
  close(fds[1]);
  // Nothing below opens a descriptor, so the closed number stays unused.
  HANDLE closed = HandleFromFd(fds[0]);
  struct Case {
    const char* name;
    HANDLE source_process;
    HANDLE source;
  };
  // The last row passes a valid handle; it is refused because the source process is not the
  // calling one.
  const Case kCases[] = {
      {"null", GetCurrentProcess(), nullptr},
      {"other pseudo handle", GetCurrentProcess(),
       reinterpret_cast<HANDLE>(static_cast<intptr_t>(-12))},
      {"closed descriptor", GetCurrentProcess(), closed},
      {"another process", other_process, other_process},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    HANDLE target = nullptr;
    EXPECT_FALSE(DuplicateHandle(c.source_process, c.source,
                                 GetCurrentProcess(), &target, 0, FALSE,
                                 DUPLICATE_SAME_ACCESS));
    EXPECT_EQ(target, nullptr);
  }
  EXPECT_FALSE(DuplicateHandle(GetCurrentProcess(), other_process,
                               GetCurrentProcess(), nullptr, 0, FALSE,
                               DUPLICATE_SAME_ACCESS));
  EXPECT_FALSE(CloseHandle(nullptr));
  EXPECT_EQ(GetProcessId(closed), 0u);
  CloseHandle(other_process);
}

TEST(ProcessHandleTest, OpenProcessFailsForMissingProcess) {
  EXPECT_EQ(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, 0), nullptr);
  TestChild child;
  ASSERT_TRUE(child.started());
  child.Exit(0);
  // Until it is reaped, an ended child stays a zombie that still owns its pid. Reap blocks until
  // the exit and then frees the pid.
  child.Reap();
  EXPECT_EQ(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE,
                        static_cast<DWORD>(child.pid())),
            nullptr);
}

TEST(GetExitCodeProcessTest, ReportsRunningThenExitCodeOfChild) {
  TestChild child;
  ASSERT_TRUE(child.started());
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE,
                               static_cast<DWORD>(child.pid()));
  ASSERT_NE(process, nullptr);
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeProcess(process, &code));
  EXPECT_EQ(code, STILL_ACTIVE);

  child.Exit(7);
  // Polling the pidfd shows the end but leaves the zombie in place, which keeps the code 7
  // readable below.
  ASSERT_TRUE(child.WaitForEnd());
  ASSERT_TRUE(GetExitCodeProcess(process, &code));
  EXPECT_EQ(code, 7u);
  // The child is left for its reaper; afterwards nothing can tell the code.
  EXPECT_TRUE(WIFEXITED(child.Reap()));
  EXPECT_FALSE(GetExitCodeProcess(process, &code));
  CloseHandle(process);

  EXPECT_TRUE(GetExitCodeProcess(GetCurrentProcess(), &code));
  EXPECT_EQ(code, STILL_ACTIVE);
}

TEST(GetExitCodeProcessTest, SignalEndsAsShellCode) {
  TestChild child;
  ASSERT_TRUE(child.started());
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE,
                               static_cast<DWORD>(child.pid()));
  ASSERT_NE(process, nullptr);
  kill(child.pid(), SIGKILL);
  ASSERT_TRUE(child.WaitForEnd());
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeProcess(process, &code));
  // Death by a signal reads as 128 plus the signal number, here 128 + 9 = 137, as a shell reports
  // it.
  EXPECT_EQ(code, 128u + SIGKILL);
  CloseHandle(process);
}

}  // namespace
}  // namespace win
