#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

// Power, suspend and thermal events on two objects, the idle queries over a
// wrapping tick count, and on-battery from fixture power supplies.
TEST(PowerMonitorTest, MainScriptChecksPass) {
  test::ChildResult result = test::RunChild(
      {test::VireoExecutable(), test::SourceDir() + "/tests/apps/power_monitor",
       test::MakeTempDir()});
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.err.find("failed:"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace vireo
