/*
 * Checks named manual-reset events and waiting, within one process, between two processes, and on
 * a process handle. Handles opened under one name share one event, whose state lasts until the
 * last of them is closed. Waits of zero length read the state without blocking; waits that depend
 * on another process have a time limit.
 */
#include "platform/win/event.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/base/strings/utf_string_conversions.h"
#include "platform/win/process.h"
#include "tests/unit/platform/win/test_child.h"

namespace win {
namespace {

// Long enough that a lost wake-up fails the test rather than hanging it.
constexpr DWORD kWatchdogMs = 30'000;

// The process id keeps test runs that go on side by side from sharing events.
std::u16string UniqueName(const char16_t* what) {
  return std::u16string(u"Local\\EventTest.") + what + u"." +
         base::UTF8ToUTF16(std::to_string(getpid()));
}

TEST(NamedEventTest, ASetSeenThroughEveryHandleWhicheverOpenedFirst) {
  const std::u16string name = UniqueName(u"order");
  HANDLE first = CreateEventW(nullptr, TRUE, FALSE, name.c_str());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_TIMEOUT);
  EXPECT_TRUE(SetEvent(first));
  // Opened after the set: manual reset keeps it set.
  HANDLE second = CreateEventW(nullptr, TRUE, FALSE, name.c_str());
  ASSERT_NE(second, nullptr);
  // Two handles, one event: the set made through the first shows through both, and a successful
  // wait does not clear it.
  EXPECT_NE(second, first);
  EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(CloseHandle(second));
  EXPECT_TRUE(CloseHandle(first));
  // Closing took the name away: the next event of that name starts unset.
  HANDLE again = CreateEventW(nullptr, TRUE, FALSE, name.c_str());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(WaitForSingleObject(again, 0), WAIT_TIMEOUT);
  EXPECT_TRUE(CloseHandle(again));

  // The third argument makes the event start out set, with no SetEvent call.
  HANDLE set = CreateEventW(nullptr, TRUE, TRUE, name.c_str());
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(WaitForSingleObject(set, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(CloseHandle(set));
}

TEST(NamedEventTest, AnotherProcessWakesTheWaiter) {
  // Made before the fork, so both processes use the parent's id in the name.
  const std::u16string name = UniqueName(u"cross");
  // Opened before the fork as well, so the child's create call finds this event instead of making
  // a new one.
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, name.c_str());
  ASSERT_NE(event, nullptr);
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  pid_t child = fork();
  if (child == 0) {
    // Sets the event only once the parent is waiting or about to.
    char byte = 0;
    // The read blocks until the parent writes its byte. The exit code tells the parent whether
    // both steps worked, and _exit keeps the child from running the test program's exit handlers.
    _exit(read(go[0], &byte, 1) == 1 &&
                  SetEvent(CreateEventW(nullptr, TRUE, FALSE, name.c_str()))
              ? 0
              : 1);
  }
  ASSERT_GT(child, 0);
  ASSERT_EQ(write(go[1], "x", 1), 1);
  EXPECT_EQ(WaitForSingleObject(event, kWatchdogMs), WAIT_OBJECT_0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Zero means a normal exit with code 0, so the child did set the event.
  EXPECT_EQ(status, 0);
  close(go[0]);
  close(go[1]);
  EXPECT_TRUE(CloseHandle(event));
}

TEST(NamedEventTest, RefusesWhatItCannotBe) {
  const std::u16string name = UniqueName(u"refused");
  EXPECT_EQ(CreateEventW(nullptr, TRUE, FALSE, nullptr), nullptr);
  EXPECT_EQ(CreateEventW(nullptr, TRUE, FALSE, u""), nullptr);
  // Auto-reset events are not offered.
  EXPECT_EQ(CreateEventW(nullptr, FALSE, FALSE, name.c_str()), nullptr);
  EXPECT_FALSE(SetEvent(nullptr));
  EXPECT_FALSE(SetEvent(GetCurrentProcess()));
  // Must fail at once; a null handle taken for something to wait on would hang here for ever.
  EXPECT_EQ(WaitForSingleObject(nullptr, INFINITE), WAIT_FAILED);
}

// The handle stays unsignalled while the child runs and is signalled by its exit. SetEvent must
// refuse it, as a process cannot be marked ended by hand.
TEST(NamedEventTest, AProcessHandleIsWaitedOnUntilItsProcessEnds) {
  TestChild child;
  ASSERT_TRUE(child.started());
  HANDLE process =
      OpenProcess(0x1FFFFF, FALSE, static_cast<DWORD>(child.pid()));
  ASSERT_NE(process, nullptr);
  EXPECT_FALSE(SetEvent(process));
  EXPECT_EQ(WaitForSingleObject(process, 0), WAIT_TIMEOUT);
  child.Exit(0);
  EXPECT_EQ(WaitForSingleObject(process, kWatchdogMs), WAIT_OBJECT_0);
  EXPECT_TRUE(CloseHandle(process));
}

}  // namespace
}  // namespace win
