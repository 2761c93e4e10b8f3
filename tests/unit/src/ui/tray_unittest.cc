#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

// Trays from a main script: errors, identities, balloons, context menus,
// clicks in device-independent pixels, the taskbar's re-creation and a tray
// kept without references.
TEST(TrayTest, MainScriptChecksPass) {
  test::ChildResult result =
      test::RunChild({test::VireoExecutable(), "--js-flags=--expose-gc",
                      test::SourceDir() + "/tests/apps/tray"});
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.err.find("failed:"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace vireo
