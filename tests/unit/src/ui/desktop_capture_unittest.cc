#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

// Window and screen sources with their display ids, delegated pickers,
// failures, argument errors and a capturer that nobody keeps, from a main
// script over the desktop capture stand-in.
TEST(DesktopCaptureTest, MainScriptChecksPass) {
  test::ChildResult result =
      test::RunChild({test::VireoExecutable(),
                      test::SourceDir() + "/tests/apps/desktop_capture"});
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.err.find("FAILED"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace vireo
