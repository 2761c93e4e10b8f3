// The web-contents module through the real executable and its application
// under tests/apps.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

test::ChildResult RunApp(const std::string& name) {
  test::ChildOptions options;
  options.env["VIREO_NODE_MODE"] = std::nullopt;
  return test::RunChild(
      {test::VireoExecutable(), test::SourceDir() + "/tests/apps/" + name},
      options);
}

TEST(WebContentsAppsTest, ModuleAndClassChecksPass) {
  test::ChildResult result = RunApp("web_contents_module");
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  EXPECT_EQ(result.out.find("FAILED"), std::string::npos) << result.out;
}

// Early sends, requests from both kinds of preload, errors between
// processes, refused arguments and pages of destroyed windows.
TEST(WebContentsAppsTest, MessageAndErrorChecksPass) {
  test::ChildResult result = RunApp("ipc_checks");
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  EXPECT_EQ(result.out.find("FAILED"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("6 passed"), std::string::npos) << result.out;
}

}  // namespace
}  // namespace vireo
