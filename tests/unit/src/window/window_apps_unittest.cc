// The window and view classes through the real executable and the
// applications under tests/apps.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

// Starts the real executable on one application folder and waits for its result. The mode variable
// is given no value, which differs from setting it to an empty string.
test::ChildResult RunApp(const std::string& app) {
  test::ChildOptions options;
  options.env["VIREO_NODE_MODE"] = std::nullopt;
  return test::RunChild(
      {test::VireoExecutable(), test::SourceDir() + "/tests/apps/" + app},
      options);
}

TEST(WindowAppsTest, WindowAndViewChecksPass) {
  for (const char* app : {"windows", "web_windows"}) {
    SCOPED_TRACE(app);
    test::ChildResult result = RunApp(app);
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
    // The output is searched as well as the exit code, so a check that prints FAILED is caught
    // even if the application ends with 0.
    EXPECT_EQ(result.out.find("FAILED"), std::string::npos) << result.out;
  }
}

TEST(WindowAppsTest, WebPagesCommitInRendererChildren) {
  test::ChildResult result = RunApp("web_page_renderer");
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  EXPECT_EQ(result.out.find("FAILED"), std::string::npos) << result.out;
}

TEST(WindowAppsTest, QuitClosesEveryWindowUnlessOneRefuses) {
  // The output must match exactly, so order and number of events both count. In the refused case
  // the first attempt stops at the prevented close with one window still open, and will-quit is
  // missing from it. The second attempt starts over with before-quit and runs to the end.
  struct Case {
    const char* app;
    const char* out;
  } cases[] = {
      {"windows_quit",
       "a:1 b:2 before-quit closed:a closed:b will-quit quit:0\n"},
      {"windows_quit_refused",
       "before-quit close-prevented open:1 before-quit closed will-quit "
       "quit:0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.app);
    test::ChildResult result = RunApp(c.app);
    EXPECT_FALSE(result.timed_out);
    // Only the error stream is shown here, since the next check prints the output when it differs.
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out, c.out);
  }
}

}  // namespace
}  // namespace vireo
