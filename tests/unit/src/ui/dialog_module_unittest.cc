#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

// Message boxes, the error box and the file dialogs from a main script,
// over the stand-ins' queued answers.
TEST(DialogModuleTest, MainScriptChecksPass) {
  test::ChildResult result = test::RunChild(
      {test::VireoExecutable(), test::SourceDir() + "/tests/apps/dialog"});
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.err.find("FAILED"), std::string::npos) << result.err;
}

// Dialogs open at a quit end with the process, which exits cleanly.
TEST(DialogModuleTest, QuitWithDialogsOpenExitsAtOnce) {
  test::ChildResult result = test::RunChild(
      {test::VireoExecutable(), test::SourceDir() + "/tests/apps/dialog_quit"});
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.err;
}

}  // namespace
}  // namespace vireo
