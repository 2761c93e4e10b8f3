#include "platform/base/process/process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace base {
namespace {

// A child that waits until it is signalled.
ProcessId StartSleepingChild() {
  ProcessId pid = fork();
  if (pid == 0) {
    pause();
    _exit(0);
  }
  return pid;
}

TEST(ProcessTest, TerminateEndsTheChildThroughItsDescriptor) {
  ProcessId pid = StartSleepingChild();
  ASSERT_GT(pid, 0);
  Process process(pid, OpenProcessDescriptor(pid));
  EXPECT_FALSE(process.WaitForExitWithTimeout(Milliseconds(0)));
  EXPECT_TRUE(process.Terminate(0, /*wait=*/true));
  EXPECT_TRUE(process.WaitForExitWithTimeout(Milliseconds(0)));
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
}

// Once reaped, the id may name another process: the kept descriptor
// refuses the signal instead of reaching it.
TEST(ProcessTest, TerminateAfterReapingSignalsNothing) {
  ProcessId pid = StartSleepingChild();
  ASSERT_GT(pid, 0);
  Process process(pid, OpenProcessDescriptor(pid));
  Process copy = process.Duplicate();
  kill(pid, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_FALSE(process.Terminate(0, /*wait=*/false));
  EXPECT_FALSE(copy.Terminate(0, /*wait=*/false));
}

TEST(ProcessTest, WithoutADescriptorNothingIsSignalled) {
  Process process(getpid(), -1);
  EXPECT_TRUE(process.IsValid());
  EXPECT_FALSE(process.Terminate(0, /*wait=*/false));
  EXPECT_FALSE(Process().IsValid());
}

}  // namespace
}  // namespace base
