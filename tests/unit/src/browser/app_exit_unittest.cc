// How an application ends, through the real executable and the applications
// under tests/apps: its output, Node's exit event, quit signals, forked
// helpers and the engine helpers that stop the process.

#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

std::string AppDir(const std::string& app) {
  return test::SourceDir() + "/tests/apps/" + app;
}

// The arguments of the application come last, after its folder and the user data switch. Runs that
// share a user data folder follow one another, since each call returns the finished child's
// result.
test::ChildResult RunApp(const std::string& app,
                         const std::vector<std::string>& args,
                         const std::string& user_data) {
  std::vector<std::string> argv = {test::VireoExecutable(), AppDir(app),
                                   "--user-data-dir=" + user_data};
  argv.insert(argv.end(), args.begin(), args.end());
  test::ChildOptions options;
  // The value 1 selects script-runtime mode, as the engine helper test does. Passing nullopt keeps
  // a value from the surrounding environment from turning an application run into a script run.
  options.env["VIREO_NODE_MODE"] = std::nullopt;
  return test::RunChild(argv, options);
}

// Counts matches that do not overlap, so "aa" is found twice in "aaaa". The part must not be
// empty, or the search would never move forward.
size_t CountOf(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos;
       at = text.find(part, at + part.size())) {
    ++count;
  }
  return count;
}

class AppExitTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::MakeTempDir();
    ASSERT_FALSE(dir_.empty());
  }

  std::string dir_;
};

// The application reports on the runs itself and must end with 0. In its report 143 is 128 plus
// 15, the number of SIGTERM, while the fatal run is named by its signal.
TEST_F(AppExitTest, OutputReachesASlowReaderOnEveryRoadOut) {
  test::ChildResult result = RunApp("output_flush", {}, dir_ + "/user-data");
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out,
            "quit stdout all last-line 0\n"
            "quit stderr all last-line 0\n"
            "exit stdout all last-line 7\n"
            "signal stdout all last-line 143\n"
            "fatal stdout all last-line SIGILL\n");
}

TEST_F(AppExitTest, ExitEventFiresOnceWithTheFinalCode) {
  struct Case {
    const char* road;
    int exit_code;
    // Compared as a whole, so a second exit event or a step out of order fails the row. The
    // process-exit and uncaught roads show the exit event alone, without the quit events.
    const char* out;
  } cases[] = {
      {"quit", 0, "before-quit will-quit quit:0 exit:0\n"},
      {"quit-exit-code", 5, "before-quit will-quit quit:5 exit:5\n"},
      // A listener of the exit event may still change the code.
      {"exit-listener-code", 9, "before-quit will-quit quit:0 exit:0\n"},
      {"process-exit", 4, "exit:4\n"},
      {"uncaught", 1, "exit:1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.road);
    test::ChildResult result =
        RunApp("exit_event", {c.road}, dir_ + "/user-data");
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_code, c.exit_code) << result.err;
    EXPECT_EQ(result.out, c.out);
  }
}

// Counting catches both a missing warning and a repeated one, and leaves room for other text in
// the error output.
TEST_F(AppExitTest, EachWarningIsPrintedOnce) {
  test::ChildResult result =
      RunApp("exit_event", {"quit"}, dir_ + "/user-data");
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(CountOf(result.err, "Warning: printed once"), 1u) << result.err;
}

TEST_F(AppExitTest, QuitSignalsTakeTheQuitRoad) {
  struct Case {
    const char* signal;
    // A code of 128 plus the signal number means that the process went through quit and exited by
    // itself: 15 gives 143, 2 gives 130 and 1 gives 129. A negative number means that the signal
    // killed it, so -SIGTERM is -15.
    int exit_code;
    const char* out;
  } cases[] = {
      {"SIGTERM", 143, "before-quit will-quit quit:143 exit:143\n"},
      {"SIGINT", 130, "before-quit will-quit quit:130 exit:130\n"},
      {"SIGHUP", 129, "before-quit will-quit quit:129 exit:129\n"},
      // The second signal ends the process while the first one's quit runs.
      {"twice", -SIGTERM, "before-quit\n"},
      // Even while the script never gives the thread back.
      {"busy", -SIGTERM, ""},
      // A script that listens to the signal decides itself.
      {"listener", 0, "own:SIGTERM before-quit will-quit quit:0 exit:0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.signal);
    test::ChildResult result =
        RunApp("quit_signal", {c.signal}, dir_ + "/user-data");
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_code, c.exit_code) << result.err;
    EXPECT_EQ(result.out, c.out);
  }
}

// Without a listener, closing the second window is enough to start the quit. With one, the
// application is still running after window-all-closed, and the quit events come only later.
TEST_F(AppExitTest, LastWindowClosedQuitsUnlessAListenerDecides) {
  struct Case {
    const char* who;
    const char* out;
  } cases[] = {
      {"default",
       "closed:first closed:second before-quit will-quit quit:0 exit:0\n"},
      {"listener",
       "closed:first closed:second window-all-closed still-running "
       "before-quit will-quit quit:0 exit:0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.who);
    test::ChildResult result =
        RunApp("last_window_closed", {c.who}, dir_ + "/user-data");
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out, c.out);
  }
}

// The mode reads 1 unless the case supplies its own value, and the mark shows up only in the case
// with its own environment. The whole text is compared, so the order of the three cases counts as
// well.
TEST_F(AppExitTest, ForkStartsANodeHelper) {
  test::ChildResult result = RunApp("fork_helper", {}, dir_ + "/user-data");
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out,
            "inherited \"helper undefined vireo:absent args:one\\n\" "
            "{\"answer\":\"inherited\",\"mode\":\"1\",\"mark\":null} 3\n"
            "own-env \"helper undefined vireo:absent args:two\\n\" "
            "{\"answer\":\"own-env\",\"mode\":\"1\",\"mark\":\"mark\"} 3\n"
            "own-value \"helper undefined vireo:absent args:\\n\" "
            "{\"answer\":\"own-value\",\"mode\":\"own\",\"mark\":null} 3\n");
}

// The same fatal error ends the two modes differently: an application dies of SIGILL, a script run
// of SIGABRT. Garbage collection without its flag is refused with an error text, and the process
// still exits with 0.
TEST_F(AppExitTest, EngineHelpersRefuseOrStopWithAMessage) {
  const std::string kNeedsFlag =
      "Error: requestGarbageCollectionForTesting needs V8's --expose-gc flag";
  const std::string kFatal =
      "FATAL ERROR: v8::Context::New() Circular extension dependency";
  struct Case {
    const char* name;
    bool node_mode;
    std::vector<std::string> args;
    int exit_code;
    std::string out;
    std::string err;
  } cases[] = {
      {"gc in an application", false, {"gc"}, 0, kNeedsFlag, ""},
      {"gc in script-runtime mode", true, {"gc"}, 0, kNeedsFlag, ""},
      {"gc with the flag",
       false,
       {"--js-flags=--expose-gc", "gc"},
       0,
       "collected",
       ""},
      {"fatal error in an application",
       false,
       {"fatal"},
       -SIGILL,
       "before the fatal error",
       kFatal},
      {"fatal error in script-runtime mode",
       true,
       {"fatal"},
       -SIGABRT,
       "before the fatal error",
       kFatal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> argv = {test::VireoExecutable()};
    test::ChildOptions options;
    // A script run takes the path of main.js and no user data switch; an application run takes the
    // folder and needs the variable unset.
    if (c.node_mode) {
      options.env["VIREO_NODE_MODE"] = "1";
      argv.push_back(AppDir("engine_errors") + "/main.js");
    } else {
      options.env["VIREO_NODE_MODE"] = std::nullopt;
      argv.push_back(AppDir("engine_errors"));
      argv.push_back("--user-data-dir=" + dir_ + "/user-data");
    }
    // The extra arguments follow the application, engine switches included: the row with the flag
    // runs the executable, the folder, the user data switch, --js-flags=--expose-gc and then gc.
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    test::ChildResult result = test::RunChild(argv, options);
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_code, c.exit_code) << result.err;
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test; output may follow the expected text. The error text below may stand anywhere.
    EXPECT_EQ(result.out.rfind(c.out, 0), 0u) << result.out;
    EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
  }
}

}  // namespace
}  // namespace vireo
