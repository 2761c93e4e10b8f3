// Runs the real executable and follows its roles through its exit code,
// its output and the start-up driver's stage trace.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/content/public/app/stage_trace.h"
#include "tests/support/child_process.h"

namespace vireo {
namespace {

using test::ChildOptions;
using test::ChildResult;

// The trace file links the two helpers: Run hands its path to the child through the environment,
// and Trace reads what the child wrote. Trace therefore means something only after a Run, and an
// empty result says that the child reached no traced stage.
class ExecutableEntryTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::MakeTempDir();
    ASSERT_FALSE(dir_.empty());
    trace_file_ = dir_ + "/trace";
  }

  // Runs vireo with `args` and `env`, recording its stage trace.
  ChildResult Run(std::vector<std::string> args, ChildOptions options = {}) {
    args.insert(args.begin(), test::VireoExecutable());
    options.env[content::StageTrace::kFileVariable] = trace_file_;
    options.env["XDG_CONFIG_HOME"] = dir_ + "/config";
    options.env["XDG_DATA_HOME"] = dir_ + "/data";
    // try_emplace leaves a value the caller has set, such as the empty string that turns node mode
    // on; other runs get an entry without a value. The assignments above replace whatever the
    // caller passed.
    options.env.try_emplace("VIREO_NODE_MODE", std::nullopt);
    return test::RunChild(args, options);
  }

  std::vector<std::string> Trace() { return test::ReadLines(trace_file_); }

  std::string dir_;
  std::string trace_file_;
};

TEST_F(ExecutableEntryTest, ArgumentAfterUrlEndsWithMinusOneBeforeAnyStage) {
  ChildResult result = Run({"https://a.example/x", "extra"});
  // The process returns -1, of which the exit status keeps only the low eight bits: 255.
  EXPECT_EQ(result.exit_code, 255);
  EXPECT_TRUE(Trace().empty());

  // A genuine engine switch behind the URL is refused just like a plain word.
  result = Run({"myapp://x", "--user-data-dir=/tmp/elsewhere"});
  EXPECT_EQ(result.exit_code, 255);
  EXPECT_TRUE(Trace().empty());
}

TEST_F(ExecutableEntryTest, DoubleDashAfterUrlReachesTheEngine) {
  // The exit code is left open here; the trace alone shows that the check let the command line
  // through.
  Run({"https://a.example/x", "--", "extra"});
  std::vector<std::string> trace = Trace();
  ASSERT_GE(trace.size(), 3u);
  EXPECT_EQ(trace[0], "BasicStartupComplete");
}

TEST_F(ExecutableEntryTest, StartWithoutApplicationEndsWithAnError) {
  ChildResult result = Run({});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.err.find("No application to run"), std::string::npos)
      << result.err;
  std::vector<std::string> trace = Trace();
  ASSERT_FALSE(trace.empty());
  EXPECT_EQ(trace.front(), "BasicStartupComplete");
  // Even a start that fails leaves through the orderly exit stage.
  EXPECT_EQ(trace.back(), "ProcessExiting");
}

// With logging on, so the relauncher's error line reaches the output.
ChildOptions WithLogging() {
  ChildOptions options;
  options.env["VIREO_ENABLE_LOGGING"] = "1";
  return options;
}

TEST_F(ExecutableEntryTest, RelauncherTypeRunsTheRelauncher) {
  // The type alone brings no launch vector, so the relauncher starts, logs one line and ends with
  // 1.
  ChildResult result = Run({"--type=relauncher"}, WithLogging());
  EXPECT_EQ(result.exit_code, 1);
  // One line for a command line too short to hold a launch vector.
  EXPECT_NE(result.err.find(
                "] Not relaunching: the relauncher command line is bad.\n"),
            std::string::npos)
      << result.err;
  std::vector<std::string> trace = Trace();
  // The last entry is the exit stage, so the role stands one before it. With fewer than two
  // entries the index wraps round to a huge number, and at() throws instead of reading out of
  // range.
  EXPECT_EQ(trace.at(trace.size() - 2), "RunProcess(relauncher)");
}

TEST_F(ExecutableEntryTest, OtherTypesAreHandedBackToTheEngine) {
  // Types the engine knows go on to their own main function and end with 0; for unknown ones
  // RunProcess is the last step before the exit, and the code is 1.
  struct Case {
    const char* type;
    int exit_code;
    const char* last_stage;
  } cases[] = {
      {"Relauncher", 1, "RunProcess(Relauncher)"},
      {"relauncherx", 1, "RunProcess(relauncherx)"},
      {"renderer", 0, "RendererMain"},
      {"utility", 0, "UtilityMain"},
      {"gpu-process", 0, "GpuMain"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    ChildResult result = Run({std::string("--type=") + c.type}, WithLogging());
    EXPECT_EQ(result.exit_code, c.exit_code) << result.err;
    // The relauncher's error line contains this word. Without logging the line could be missing
    // for another reason, and the check would prove nothing.
    EXPECT_EQ(result.err.find("relaunching"), std::string::npos);
    std::vector<std::string> trace = Trace();
    ASSERT_GE(trace.size(), 2u);
    EXPECT_EQ(trace[trace.size() - 2], c.last_stage);
    // The rounds share one trace file, so it is removed to keep the next round from reading this
    // child's stages.
    remove(trace_file_.c_str());
  }
}

TEST_F(ExecutableEntryTest, CrashHandlerTypeRunsTheCrashHandler) {
  ChildResult result = Run({"--type=crash-handler"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  // This role is taken before the engine's stages begin, so nothing is traced.
  EXPECT_TRUE(Trace().empty());
}

TEST_F(ExecutableEntryTest, NodeModeVariableEntersScriptRuntimeMode) {
  // Any value counts, the empty one too.
  ChildOptions options;
  options.env["VIREO_NODE_MODE"] = "";
  ChildResult result = Run({"-e", "console.log('node mode')"}, options);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out, "node mode\n");
  EXPECT_TRUE(Trace().empty());
}

}  // namespace
}  // namespace vireo
