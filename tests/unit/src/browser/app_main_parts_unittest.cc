// The browser process from start to exit, through the real executable and
// the applications under tests/apps.

#include <errno.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/content/public/app/stage_trace.h"
#include "tests/support/child_process.h"

namespace vireo {
namespace {

// Gives each test a fresh folder, which holds the stage trace written by RunApp's child and, in
// some tests, the user data folder.
class BrowserProcessTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::MakeTempDir();
    // A fatal failure in SetUp keeps the test body from running, so no path is ever built from an
    // empty folder name.
    ASSERT_FALSE(dir_.empty());
  }

  // Starts one of the applications with its stage trace directed into the test's folder. Children
  // started directly through test::RunChild are not given that trace path.
  test::ChildResult RunApp(const std::string& app) {
    test::ChildOptions options;
    options.env[content::StageTrace::kFileVariable] = dir_ + "/trace";
    options.env["VIREO_NODE_MODE"] = std::nullopt;
    return test::RunChild(
        {test::VireoExecutable(), test::SourceDir() + "/tests/apps/" + app},
        options);
  }

  // Returns the stages in the order they were written, one per line. It has something to read only
  // after RunApp has returned.
  std::vector<std::string> Trace() { return test::ReadLines(dir_ + "/trace"); }

  std::string dir_;
};

TEST_F(BrowserProcessTest, ApplicationsEndWithTheirExitCodes) {
  struct Case {
    const char* app;
    int exit_code;
    const char* out;
    const char* err;
  } cases[] = {
      {"quit_when_ready", 0, "ready true quit-when-ready 0.1.0\n", ""},
      {"exit_after_ready", 3, "", ""},
      {"throw_in_first_turn", 1, "", "thrown in the first turn"},
      {"quit_before_ready", 0, "quit asked\n", ""},
      // The ready promise's reactions run when it resolves, before the
      // ready event.
      {"quit_events", 0,
       "will-finish-launching before-quit ready:object before-quit will-quit "
       "quit:0\n",
       ""},
      {"exit_at_once", 4, "before-quit quit:4\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.app);
    test::ChildResult result = RunApp(c.app);
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_code, c.exit_code) << result.err;
    // Standard output has to match to the last character, while standard error is only searched
    // for the expected text, so other messages there do not fail a case.
    EXPECT_EQ(result.out, c.out);
    EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
  }
}

TEST_F(BrowserProcessTest, ApplicationObjectEntriesAndChildProcessEvents) {
  test::ChildResult result = RunApp("app_surface");
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out.find("FAILED"), std::string::npos) << result.out;
  // An application that stopped early could exit with 0 and print no failure. The line count
  // catches that, and it has to change whenever the application gains or loses a line of output.
  EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 21)
      << result.out;
}

TEST_F(BrowserProcessTest, ApplicationPathsLocalesAccessibilityAndSwitches) {
  test::ChildOptions options;
  // LC_ALL and LC_MESSAGES take precedence over LANG, so they are given no value here; otherwise
  // the locale of the machine running the test could win over French.
  options.env["LANG"] = "fr_FR.UTF-8";
  options.env["LC_ALL"] = std::nullopt;
  options.env["LC_MESSAGES"] = std::nullopt;
  test::ChildResult result = test::RunChild(
      {test::VireoExecutable(), test::SourceDir() + "/tests/apps/app_system",
       "--no-sandbox", "--user-data-dir=" + dir_ + "/user-data",
       "--no-sandbox"},
      options);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out.find("FAILED"), std::string::npos) << result.out;
  EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 36)
      << result.out;
}

// Applications that check a module and print one line per check.
TEST_F(BrowserProcessTest, ModuleChecksPass) {
  // The number of checks is the number of lines the application must print. For "jump_list" that
  // is 14 newlines, none of the lines containing "FAILED".
  struct Case {
    const char* app;
    int checks;
  } cases[] = {
      {"crash_reporter", 10},    {"content_tracing", 11}, {"auto_updater", 7},
      {"prototype_methods", 10}, {"jump_list", 14},       {"file_icon", 8},
      {"blob_pipe", 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.app);
    // Each application gets its own folder, so user data or trace files left by one cannot
    // influence the next.
    const std::string dir = test::MakeTempDir();
    test::ChildOptions options;
    // Trace files made without a path land here.
    options.env["TMPDIR"] = dir;
    test::ChildResult result = test::RunChild(
        {test::VireoExecutable(), test::SourceDir() + "/tests/apps/" + c.app,
         "--user-data-dir=" + dir + "/user-data"},
        options);
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out.find("FAILED"), std::string::npos) << result.out;
    EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), c.checks)
        << result.out;
  }
}

TEST_F(BrowserProcessTest, SecondInstanceHandsOverToTheFirst) {
  const std::string app = test::SourceDir() + "/tests/apps/single_instance";
  // Both runs below use the same folder, because the lock belongs to the user data folder and not
  // to the application.
  const std::string user_data = "--user-data-dir=" + dir_ + "/user-data";
  // The first instance starts the second itself once it holds the lock.
  test::ChildResult first =
      test::RunChild({test::VireoExecutable(), app, user_data, "first"});
  EXPECT_FALSE(first.timed_out);
  EXPECT_EQ(first.exit_code, 0) << first.err;
  EXPECT_EQ(first.out,
            "first true true true\n"
            "handed-over true true true {\"a\":1,\"list\":[2]}\n"
            "second-exited 0 [second false false] true\n");
  // The lock went with the first instance.
  test::ChildResult third =
      test::RunChild({test::VireoExecutable(), app, user_data, "third"});
  EXPECT_EQ(third.exit_code, 0) << third.err;
  // RunChild has returned from the first run by now, so this instance must get the lock even
  // though the folder has been used before.
  EXPECT_EQ(third.out, "third true true false\n");
}

// Ways that fail for root too: a folder under a regular file, and a lock
// file that is a folder.
TEST_F(BrowserProcessTest, UnusableUserDataFolderMakesTheLockThrow) {
  const std::string app = test::SourceDir() + "/tests/apps/single_instance";
  // Creates an empty regular file. Making a folder beneath it fails with "Not a directory"
  // whatever the user's rights are.
  std::ofstream(dir_ + "/file").close();
  // Puts a folder where the lock file should be, so the lock cannot be opened as a file.
  std::filesystem::create_directories(dir_ + "/locked/SingletonLock");
  struct Case {
    std::string user_data;
    // The end of the expected message. In the second case the whole line is "blocked Error Cannot
    // take the single-instance lock in", the folder, then ": SingletonLock: Is a directory false".
    const char* reason;
  } cases[] = {
      {dir_ + "/file/user-data", "Not a directory"},
      {dir_ + "/locked", "SingletonLock: Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user_data);
    test::ChildResult result =
        test::RunChild({test::VireoExecutable(), app, c.user_data, "blocked"});
    EXPECT_FALSE(result.timed_out);
    // The failure reaches the script as an exception it can report, so the process still ends
    // normally.
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out,
              "blocked Error Cannot take the single-instance lock in " +
                  c.user_data + ": " + c.reason + " false\n");
  }
}

// Waits, under a watchdog, until the process `pid` has ended; true when it
// has (or was gone already).
bool WaitForEnd(pid_t pid) {
  // A pidfd can be opened for a process that is not a child of this one, which waitpid could not
  // wait for.
  int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (pidfd < 0) {
    // ESRCH means that no such process exists, which counts as ended. Any other error leaves the
    // state unknown and gives false.
    return errno == ESRCH;
  }
  pollfd entry = {pidfd, POLLIN, 0};
  // A pidfd becomes readable when its process ends, and poll then returns 1. It returns 0 after 30
  // seconds and -1 on an error, and both give false.
  bool ended = poll(&entry, 1, 30'000) == 1;
  close(pidfd);
  return ended;
}

TEST_F(BrowserProcessTest, RelaunchStartsTheApplicationAfterItExits) {
  // The relaunched instance keeps the output open, so this returns once it
  // has run too.
  test::ChildResult result = RunApp("relaunch");
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  std::vector<std::string> lines;
  std::istringstream out(result.out);
  for (std::string line; std::getline(out, line);) {
    lines.push_back(line);
  }
  // Fatal, because the lines are indexed below.
  ASSERT_EQ(lines.size(), 3u) << result.out;
  EXPECT_EQ(lines[0], "relaunch true");
  // The arguments are ones that careless quoting would damage: an empty one, a space, a tab,
  // double quotes and a trailing backslash, then two that look like switches. The text is JSON
  // inside a C++ literal, so the four backslashes after "tail" stand for a single real one.
  // "old-ended=true" shows that the new instance found the old one gone.
  EXPECT_EQ(lines[1],
            "relaunched [\"\",\"two words\",\"tab\\there\",\"say \\\"hi\\\"\","
            "\"tail\\\\\",\"---\",\"--x=y\"] old-ended=true");
  // Nothing stays behind: neither the new instance nor its relauncher.
  pid_t pid = 0;
  pid_t ppid = 0;
  ASSERT_EQ(sscanf(lines[2].c_str(), "pids %d %d", &pid, &ppid), 2) << lines[2];
  EXPECT_TRUE(WaitForEnd(pid));
  std::error_code error;
  // The relauncher may already have ended, in which case the number can belong to whatever process
  // adopted the new instance. That process may never end, so the parent is waited for only if it
  // runs this executable. If the link cannot be read, the wait is skipped.
  std::filesystem::path parent_exe = std::filesystem::read_symlink(
      "/proc/" + std::to_string(ppid) + "/exe", error);
  if (!error &&
      std::filesystem::equivalent(parent_exe, test::VireoExecutable(), error)) {
    EXPECT_TRUE(WaitForEnd(ppid));
  }
}

TEST_F(BrowserProcessTest, ExecutableUnderAnotherNameIsAPackagedBuild) {
  // "VIREO" next to "vireo" shows that letter case in the name does not matter; only a different
  // name such as "my-app" makes the build count as packaged.
  struct Case {
    const char* name;
    const char* packaged;
  } cases[] = {{"vireo", "false"}, {"VIREO", "false"}, {"my-app", "true"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = test::MakeTempDir();
    const std::string copy = dir + "/" + c.name;
    std::error_code error;
    // A hard link avoids copying the executable but is impossible across file systems, so a copy
    // is the fallback. The error code stays clear when the link succeeds, so the assertion below
    // concerns only the copy.
    if (link(test::VireoExecutable().c_str(), copy.c_str()) != 0) {
      std::filesystem::copy_file(test::VireoExecutable(), copy, error);
    }
    ASSERT_FALSE(error) << error.message();
    test::ChildResult result = test::RunChild(
        {copy, test::SourceDir() + "/tests/apps/print_packaged"});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out, std::string(c.packaged) + "\n");
  }
  test::ChildOptions options;
  options.env["VIREO_FORCE_PACKAGED_BUILD"] = "";
  test::ChildResult forced =
      test::RunChild({test::VireoExecutable(),
                      test::SourceDir() + "/tests/apps/print_packaged"},
                     options);
  // The executable keeps its own name here, which printed "false" in the table above, so the
  // variable alone accounts for the change.
  EXPECT_EQ(forced.out, "true\n");
}

// The shell opens /dev/null as descriptor 3, so the first read there reports the end of input. Its
// $0 and $1 are the executable and the application, and exec replaces the shell, so the exit code
// is the browser's own.
TEST_F(BrowserProcessTest, ClosedRemoteDebuggingPipeQuitsTheApplication) {
  // Descriptor 3 at its end: the client has gone.
  test::ChildResult result =
      test::RunChild({"/bin/sh", "-c",
                      "exec \"$0\" \"$1\" --remote-debugging-pipe 3</dev/null",
                      test::VireoExecutable(),
                      test::SourceDir() + "/tests/apps/stay_until_quit"},
                     {});
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out, "asked to quit\n");
}

TEST_F(BrowserProcessTest, StagesRunInEngineOrderAroundTheMainScript) {
  test::ChildResult result = RunApp("quit_when_ready");
  ASSERT_EQ(result.exit_code, 0) << result.err;
  // The IO thread's start-up runs there, after its threads exist and before
  // they stop.
  std::vector<std::string> trace = Trace();
  // This entry comes from another thread, so its place among the main thread's stages can differ
  // between runs. It is checked against its two bounds and then taken out, which leaves a list
  // that can be compared exactly.
  auto io_startup = std::find(trace.begin(), trace.end(), "IoThreadStartup");
  ASSERT_NE(io_startup, trace.end());
  // A missing "PostCreateThreads" gives the end iterator and fails here. A missing
  // "PostDestroyThreads" would pass the next check, but the full comparison below would catch it.
  EXPECT_LT(std::find(trace.begin(), trace.end(), "PostCreateThreads"),
            io_startup);
  EXPECT_GT(std::find(trace.begin(), trace.end(), "PostDestroyThreads"),
            io_startup);
  // Erasing invalidates the iterator, so both bounds have to be checked before this.
  trace.erase(io_startup);
  EXPECT_EQ(trace, (std::vector<std::string>{
                       "BasicStartupComplete",
                       "CreateContentClient",
                       "PreSandboxStartup",
                       "SandboxInitialized()",
                       "ShouldCreateFeatureList",
                       "ShouldInitializeMojo",
                       "PostEarlyInitialization(browser)",
                       "CreateContentBrowserClient",
                       "PreEarlyInitialization",
                       "PostEarlyInitialization",
                       "ToolkitInitialized",
                       "PreCreateMainMessageLoop",
                       "PreCreateThreads",
                       "PostCreateThreads",
                       "PreMainMessageLoopRun",
                       "WillRunMainMessageLoop",
                       "MainMessageLoopRun",
                       "PostMainMessageLoopRun",
                       "PostDestroyThreads",
                       "DestroyBrowserMainParts",
                       "ProcessExiting",
                   }));
}

TEST_F(BrowserProcessTest, MainScriptRunsBeforeTheEngineThreads) {
  test::ChildResult result = RunApp("threads_in_first_turn");
  EXPECT_EQ(result.exit_code, 0) << result.err;
  // The script looks during its first turn; if it were run only after the threads had been
  // created, this line would differ.
  EXPECT_EQ(result.out, "no io thread\n");
}

}  // namespace
}  // namespace vireo
