// A page's developer tools through the real executable: the application
// under tests/apps opens, closes and toggles them, docked and in a window
// of their own, and drives the front end's console in the inspected page.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/app_checks.h"
#include "tests/support/child_process.h"

namespace vireo {
namespace {

TEST(DevToolsFrontEndAppTest, OpensClosesAndEvaluatesInThePage) {
  test::ChildOptions options;
  // The shell stand-in's drive C, for the front end's show-in-folder.
  options.env["VIREO_WINDOWS_DRIVES"] = "C=" + test::MakeTempDir();
  // It opens and closes the tools many times over: ~15 s on a busy machine.
  options.timeout = std::chrono::seconds(90);
  test::ExpectAppChecksPass("devtools_front_end", options);
}

TEST(DevToolsFrontEndAppTest, SettingsOutliveALaunchAndClosedToolsGo) {
  const std::string user_data = test::MakeTempDir();
  for (const char* launch : {"first", "second"}) {
    test::ChildOptions options;
    options.env["VIREO_TEST_LAUNCH"] = launch;
    test::ChildResult result =
        test::RunChild({test::VireoExecutable(), "--js-flags=--expose-gc",
                        "--user-data-dir=" + user_data,
                        test::SourceDir() + "/tests/apps/devtools_relaunch"},
                       options);
    EXPECT_FALSE(result.timed_out) << launch;
    EXPECT_EQ(result.exit_code, 0) << launch << result.out << result.err;
    EXPECT_EQ(result.out.find("FAILED"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("all checks passed"), std::string::npos)
        << launch << result.out << result.err;
  }
}

}  // namespace
}  // namespace vireo
