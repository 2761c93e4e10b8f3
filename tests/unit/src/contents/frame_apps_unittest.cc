// Frame objects through the real executable: the application under
// tests/apps checks them against pages in real renderers, and the example
// that talks to its page runs to its end.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

test::ChildResult RunFolder(const std::string& folder) {
  test::ChildOptions options;
  options.env["VIREO_NODE_MODE"] = std::nullopt;
  return test::RunChild({test::VireoExecutable(), test::SourceDir() + folder},
                        options);
}

TEST(FrameAppsTest, FrameChecksPassAgainstRealRenderers) {
  test::ChildResult result = RunFolder("/tests/apps/frames");
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  EXPECT_EQ(result.out.find("FAILED"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find(" passed"), std::string::npos) << result.out;
}

}  // namespace
}  // namespace vireo
