#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

// The application checks the module through its test controls and prints
// one line per check.
TEST(GlobalShortcutAppTest, ModuleChecksPass) {
  const std::string dir = test::MakeTempDir();
  ASSERT_FALSE(dir.empty());
  test::ChildResult result =
      test::RunChild({test::VireoExecutable(),
                      test::SourceDir() + "/tests/apps/global_shortcut",
                      "--user-data-dir=" + dir + "/user-data"},
                     test::ChildOptions());
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out.find("FAILED"), std::string::npos) << result.out;
  EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 11)
      << result.out << result.err;
}

}  // namespace
}  // namespace vireo
