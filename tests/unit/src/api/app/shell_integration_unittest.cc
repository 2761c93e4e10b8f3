#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

// Login items, protocol clients and languages from a main script; the
// user's registry outlives the process, so a second run with the same home
// reads back what the first left.
TEST(ShellIntegrationTest, RegistryBackedMethodsAndASecondLaunch) {
  test::ChildOptions options;
  options.env["XDG_CONFIG_HOME"] = test::MakeTempDir();
  options.env["LANGUAGE"] = "fr_FR:de";
  const std::string app = test::SourceDir() + "/tests/apps/shell_integration";
  test::ChildResult first =
      test::RunChild({test::VireoExecutable(), app}, options);
  EXPECT_FALSE(first.timed_out);
  EXPECT_EQ(first.exit_code, 0) << first.err;
  EXPECT_EQ(first.out.find("FAILED"), std::string::npos) << first.out;
  EXPECT_EQ(std::count(first.out.begin(), first.out.end(), '\n'), 32)
      << first.out;

  test::ChildResult second =
      test::RunChild({test::VireoExecutable(), app, "second"}, options);
  EXPECT_EQ(second.exit_code, 0) << second.err;
  EXPECT_EQ(second.out, "second-run-reads-back ok\nsecond-run-protocol ok\n");
}

}  // namespace
}  // namespace vireo
