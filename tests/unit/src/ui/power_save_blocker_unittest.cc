#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

// Ids, the one wake lock's request, cancel and type changes as the device
// stand-in journals them, refused kinds and the absent connection.
TEST(PowerSaveBlockerTest, MainScriptChecksPass) {
  test::ChildResult result =
      test::RunChild({test::VireoExecutable(),
                      test::SourceDir() + "/tests/apps/power_save_blocker"});
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.err.find("failed:"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace vireo
