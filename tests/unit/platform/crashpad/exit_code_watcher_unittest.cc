/*
 * Checks that ExitCodeWatcher reports how a child process ended, using real children that exit on
 * command. The calls go Initialize with a process handle, StartWatching, then StopWatching, and
 * exit_code stays at -1 until an end has been seen. The tests differ in whether the child ends
 * before, during or after the stop.
 */
#include "platform/crashpad/exit_code_watcher.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <thread>

#include "platform/base/time/time.h"
#include "platform/win/process.h"
#include "tests/unit/platform/win/test_child.h"

namespace crash_reporter {
namespace {

constexpr base::TimeDelta kDeadline = base::Seconds(30);

// Asks for the query right alone, which must therefore suffice for the watcher. The caller closes
// the handle.
HANDLE OpenChild(const win::TestChild& child) {
  return OpenProcess(PROCESS_QUERY_INFORMATION, FALSE,
                     static_cast<DWORD>(child.pid()));
}

TEST(ExitCodeWatcherTest, RecordsExitCodeOfChild) {
  win::TestChild child;
  ASSERT_TRUE(child.started());
  HANDLE process = OpenChild(child);
  ASSERT_NE(process, nullptr);
  ExitCodeWatcher watcher;
  ASSERT_TRUE(watcher.Initialize(process));
  // The watcher keeps its own handle.
  CloseHandle(process);
  ASSERT_TRUE(watcher.StartWatching());
  // A second start is refused while the first watch runs.
  EXPECT_FALSE(watcher.StartWatching());
  EXPECT_EQ(watcher.exit_code(), -1);

  child.Exit(7);
  ASSERT_TRUE(watcher.WaitForWatchEndForTesting(kDeadline));
  EXPECT_EQ(watcher.exit_code(), 7);
  // Stopping after the end must not reset the recorded code.
  watcher.StopWatching();
  EXPECT_EQ(watcher.exit_code(), 7);
}

TEST(ExitCodeWatcherTest, StopWatchingEndsWaitOnLiveChild) {
  win::TestChild child;
  ASSERT_TRUE(child.started());
  HANDLE process = OpenChild(child);
  ASSERT_NE(process, nullptr);
  ExitCodeWatcher watcher;
  ASSERT_TRUE(watcher.Initialize(process));
  CloseHandle(process);
  ASSERT_TRUE(watcher.StartWatching());

  // Should the stop not end the wait, the child's end does, so the test
  // fails rather than hangs.
  std::promise<void> stopped;
  // Waits on another thread because StopWatching blocks this one if it fails. Killing the child
  // then lets the wait return.
  std::thread watchdog([&child, done = stopped.get_future()] {
    if (done.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
      ADD_FAILURE() << "StopWatching did not end the wait";
      kill(child.pid(), SIGKILL);
    }
  });
  watcher.StopWatching();
  // Releases the watchdog before the join, which would otherwise last the full 30 seconds.
  stopped.set_value();
  watchdog.join();
  EXPECT_EQ(watcher.exit_code(), -1);
}

TEST(ExitCodeWatcherTest, StopAfterEndStillRecordsCode) {
  win::TestChild child;
  ASSERT_TRUE(child.started());
  HANDLE process = OpenChild(child);
  ASSERT_NE(process, nullptr);
  ExitCodeWatcher watcher;
  ASSERT_TRUE(watcher.Initialize(process));
  CloseHandle(process);
  ASSERT_TRUE(watcher.StartWatching());
  child.Exit(3);
  // Makes sure the child has ended before the stop, whether or not the watcher has noticed, so the
  // code 3 must still be picked up.
  ASSERT_TRUE(child.WaitForEnd());
  watcher.StopWatching();
  EXPECT_EQ(watcher.exit_code(), 3);
}

TEST(ExitCodeWatcherTest, RefusesInvalidProcesses) {
  HANDLE self = nullptr;
  // Turns the pseudo handle into a real one, so that the test's own process is refused in both
  // forms.
  ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(),
                              GetCurrentProcess(), &self, 0, FALSE,
                              DUPLICATE_SAME_ACCESS));
  const HANDLE kHandles[] = {nullptr, INVALID_HANDLE_VALUE, GetCurrentProcess(),
                             self, win::HandleFromFd(STDERR_FILENO)};
  for (HANDLE handle : kHandles) {
    SCOPED_TRACE(reinterpret_cast<intptr_t>(handle));
    ExitCodeWatcher watcher;
    EXPECT_FALSE(watcher.Initialize(handle));
    // Without a successful Initialize there is nothing to watch.
    EXPECT_FALSE(watcher.StartWatching());
  }
  CloseHandle(self);

  win::TestChild child;
  ASSERT_TRUE(child.started());
  HANDLE process = OpenChild(child);
  ExitCodeWatcher watcher;
  ASSERT_TRUE(watcher.Initialize(process));
  // A watcher takes one process; even the same handle is refused the second time.
  EXPECT_FALSE(watcher.Initialize(process));
  CloseHandle(process);
}

}  // namespace
}  // namespace crash_reporter
