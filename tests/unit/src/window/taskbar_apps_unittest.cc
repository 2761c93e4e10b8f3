// The taskbar button, the badge and the window's messages through the real
// executable and the applications under tests/apps.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

TEST(TaskbarAppsTest, ScriptChecksPass) {
  for (const char* app : {"taskbar", "window_messages"}) {
    SCOPED_TRACE(app);
    test::ChildOptions options;
    options.env["VIREO_NODE_MODE"] = std::nullopt;
    test::ChildResult result = test::RunChild(
        {test::VireoExecutable(), test::SourceDir() + "/tests/apps/" + app},
        options);
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
    EXPECT_EQ(result.out.find("FAILED"), std::string::npos) << result.out;
  }
}

}  // namespace
}  // namespace vireo
