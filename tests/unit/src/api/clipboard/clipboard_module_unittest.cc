#include <gtest/gtest.h>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

// The script surface, through the executable: every format written and
// read back, buffers, the refusals and the image read's nested loop.
TEST(ClipboardModuleTest, MainScriptChecksPass) {
  test::ChildResult result = test::RunChild(
      {test::VireoExecutable(), test::SourceDir() + "/tests/apps/clipboard"});
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.err.find("failed:"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace vireo
