// The web-contents module through the real executable and its application
// under tests/apps.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

TEST(WebContentsAppsTest, ModuleAndClassChecksPass) {
  test::ChildOptions options;
  options.env["VIREO_NODE_MODE"] = std::nullopt;
  test::ChildResult result =
      test::RunChild({test::VireoExecutable(),
                      test::SourceDir() + "/tests/apps/web_contents_module"},
                     options);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  EXPECT_EQ(result.out.find("FAILED"), std::string::npos) << result.out;
}

}  // namespace
}  // namespace vireo
