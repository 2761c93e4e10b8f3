// The browser process from start to exit, through the real executable and
// the applications under tests/apps.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/content/public/app/stage_trace.h"
#include "tests/support/child_process.h"

namespace vireo {
namespace {

class BrowserProcessTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::MakeTempDir();
    ASSERT_FALSE(dir_.empty());
  }

  test::ChildResult RunApp(const std::string& app) {
    test::ChildOptions options;
    options.env[content::StageTrace::kFileVariable] = dir_ + "/trace";
    options.env["VIREO_NODE_MODE"] = std::nullopt;
    return test::RunChild(
        {test::VireoExecutable(), test::SourceDir() + "/tests/apps/" + app},
        options);
  }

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
      {"quit_when_ready", 0, "ready true Vireo 0.1.0\n", ""},
      {"exit_after_ready", 3, "", ""},
      {"throw_in_first_turn", 1, "", "thrown in the first turn"},
      {"quit_before_ready", 0, "quit asked\n", ""},
      // The ready promise's reactions run when it resolves, before the
      // ready event.
      {"quit_events", 0,
       "will-finish-launching before-quit ready:object before-quit will-quit "
       "quit:0\n",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.app);
    test::ChildResult result = RunApp(c.app);
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_code, c.exit_code) << result.err;
    EXPECT_EQ(result.out, c.out);
    EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
  }
}

TEST_F(BrowserProcessTest, ApplicationObjectEntriesAndChildProcessEvents) {
  test::ChildResult result = RunApp("app_surface");
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out.find("FAILED"), std::string::npos) << result.out;
  EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 20)
      << result.out;
}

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
  EXPECT_EQ(Trace(), (std::vector<std::string>{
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
  EXPECT_EQ(result.out, "no io thread\n");
}

}  // namespace
}  // namespace vireo
