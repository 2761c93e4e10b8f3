#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

// The theme source and its one update after the setter, refused values,
// forced colours and the system's inputs.
TEST(NativeThemeModuleTest, MainScriptChecksPass) {
  test::ChildResult result =
      test::RunChild({test::VireoExecutable(),
                      test::SourceDir() + "/tests/apps/native_theme"});
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.err.find("failed:"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace vireo
