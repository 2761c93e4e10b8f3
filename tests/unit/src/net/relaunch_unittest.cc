// The relaunch handshake's command lines, and its processes: the
// relauncher is the real executable.

#include "src/net/relaunch.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/base/files/file_path.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/win/command_line.h"
#include "tests/support/child_process.h"

namespace vireo {
namespace {

// Long enough that a process that never ends fails the test rather than
// hanging it.
constexpr int kWatchdogMs = 30'000;

// Splits a line with CommandLineToArgvW, so the round trip below is judged by the platform's
// parser and not by a second copy of the quoting rules. A failed split comes back as an empty
// vector.
std::vector<std::u16string> Split(const std::u16string& line) {
  int count = 0;
  LPWSTR* split = CommandLineToArgvW(line.c_str(), &count);
  std::vector<std::u16string> args;
  if (!split) {
    return args;
  }
  for (int i = 0; i < count; ++i) {
    args.emplace_back(split[i]);
  }
  // The split strings belong to this allocation, so they are copied into args before it is freed.
  LocalFree(split);
  return args;
}

TEST(RelaunchCommandLineTest, QuotesOnlyWhatSplittingWouldChange) {
  struct Case {
    std::vector<std::u16string> argv;
    std::u16string line;
  } cases[] = {
      {{u"C:\\Program Files\\x"}, u"\"C:\\Program Files\\x\""},
      {{u"a b\\"}, u"\"a b\\\\\""},
      {{u"a\"b"}, u"\"a\\\"b\""},
      {{u"a\\\"b"}, u"\"a\\\\\\\"b\""},
      {{u"--x=y"}, u"--x=y"},
      {{u"p", u"--x=y", u"a b"}, u"p --x=y \"a b\""},
      // Left bare, these would vanish or split in two.
      {{u"", u"a"}, u"\"\" a"},
      {{u"a\tb"}, u"\"a\tb\""},
      {{}, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(base::UTF16ToUTF8(c.line));
    EXPECT_EQ(ArgvToCommandLine(c.argv), c.line);
  }
}

TEST(RelaunchCommandLineTest, SplittingGivesTheArgumentsBack) {
  const std::vector<std::u16string> argv = {
      u"prog dir\\vireo",
      u"",
      u"a\tb",
      u"line\nbreak",
      u"tail\\",
      u"\\\\host\\share",
      u"say \"hi\"",
      u"two\\\\\"q",
      u"---",
      u"\\",
      u"\"",
      u"",
  };
  // An empty argument stands second and another stands last; losing either would shorten the
  // vector and fail the comparison.
  EXPECT_EQ(Split(ArgvToCommandLine(argv)), argv);
}

TEST(RelaunchCommandLineTest, EventNamesEndInTheRelauncherId) {
  std::u16string name = GetRelaunchEventName(4021);
  // The fixed part takes 28 characters and the id follows in decimal, so 4021 gives 32.
  EXPECT_EQ(name.size(), 28u + 4u);
  EXPECT_EQ(name.substr(28), u"4021");
  EXPECT_EQ(GetRelaunchEventName(4021), name);
  EXPECT_EQ(GetRelaunchEventName(40210).substr(0, 28), name.substr(0, 28));
}

TEST(RelaunchProcessTest, AProgramThatCannotStartIsNoRelaunch) {
  base::FilePath missing(test::MakeTempDir() + "/missing");
  EXPECT_FALSE(StartRelauncherProcess(missing, {}, {u"app"}));
}

TEST(RelaunchProcessTest, ARelauncherThatNeverSignalsCostsOneSecond) {
  // A shell rejects the relauncher's switches and ends without the
  // handshake.
  auto start = std::chrono::steady_clock::now();
  // True means that the process was started, not that it signalled.
  EXPECT_TRUE(StartRelauncherProcess(base::FilePath("/bin/sh"), {}, {u"x"}));
  // Only a lower bound is checked, so a slow machine cannot fail the test.
  EXPECT_GE(std::chrono::steady_clock::now() - start,
            std::chrono::milliseconds(1000));
  // Reaps children that have already ended. With WNOHANG the loop stops at 0 when a child still
  // runs and at -1 when none is left.
  while (waitpid(-1, nullptr, WNOHANG) > 0) {
  }
}

// A child of `parent`, found in /proc; 0 when it has none.
pid_t ChildOf(pid_t parent) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) {
      continue;
    }
    // A process may end between the listing and this read; the line is then empty, no ')' is found
    // and the entry is skipped.
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    std::getline(stat, line);
    // The command name stands in parentheses and may itself hold spaces or ')', so parsing starts
    // after the last one: "42 (a) b) S 7" gives state S and parent 7.
    size_t end = line.rfind(')');
    char state = 0;
    pid_t ppid = 0;
    if (end != std::string::npos &&
        sscanf(line.c_str() + end + 1, " %c %d", &state, &ppid) == 2 &&
        ppid == parent) {
      return std::stoi(name);
    }
  }
  return 0;
}

TEST(RelaunchProcessTest,
     NothingAfterTheSeparatorEndsTheRelauncherAfterTheWait) {
  // The relauncher outlives the process that started it; this process
  // takes it over so that its exit code can be read.
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  // The child blocks reading go until the test closes its writing end; told carries the
  // relauncher's pid back to the test.
  int go[2];
  int told[2];
  ASSERT_EQ(pipe(go), 0);
  ASSERT_EQ(pipe(told), 0);
  pid_t parent = fork();
  if (parent == 0) {
    // If the child kept this end open, its own read of go would never see the end of the pipe.
    close(go[1]);
    close(told[0]);
    bool started =
        StartRelauncherProcess(base::FilePath(test::VireoExecutable()), {}, {});
    // The handshake is over: the relauncher is blocked on this process.
    pid_t relauncher = started ? ChildOf(getpid()) : 0;
    bool sent = write(told[1], &relauncher, sizeof(relauncher)) ==
                static_cast<ssize_t>(sizeof(relauncher));
    char byte = 0;
    // The read returns 0 once the test closes go[1]. _exit leaves without running the exit
    // handlers copied from the test process.
    _exit(sent && relauncher > 0 && read(go[0], &byte, 1) == 0 ? 0 : 2);
  }
  ASSERT_GT(parent, 0);
  close(go[0]);
  // With this copy left open, the read below would hang if the child died before writing.
  close(told[1]);
  pid_t relauncher = 0;
  ASSERT_EQ(read(told[0], &relauncher, sizeof(relauncher)),
            static_cast<ssize_t>(sizeof(relauncher)));
  close(told[0]);
  ASSERT_GT(relauncher, 0);
  // A pidfd becomes readable when its process ends, which lets poll watch a process that is not
  // yet this one's child.
  int relauncher_fd = static_cast<int>(syscall(SYS_pidfd_open, relauncher, 0));
  ASSERT_GE(relauncher_fd, 0);
  pollfd waiting = {relauncher_fd, POLLIN, 0};
  EXPECT_EQ(poll(&waiting, 1, 0), 0) << "the relauncher did not wait";
  // Releases the child; its exit is what the relauncher is waiting for.
  close(go[1]);
  int status = 0;
  ASSERT_EQ(waitpid(parent, &status, 0), parent);
  EXPECT_EQ(status, 0);
  pollfd ended = {relauncher_fd, POLLIN, 0};
  ASSERT_EQ(poll(&ended, 1, kWatchdogMs), 1);
  close(relauncher_fd);
  // This works because the relauncher passed to this process, the subreaper, when the child ended;
  // otherwise waitpid would fail.
  ASSERT_EQ(waitpid(relauncher, &status, 0), relauncher);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  // Later tests in this process should not adopt orphans.
  prctl(PR_SET_CHILD_SUBREAPER, 0);
}

}  // namespace
}  // namespace vireo
