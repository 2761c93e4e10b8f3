#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

// Login items, protocol clients and languages from a main script; the
// user's registry outlives the process, so a second run with the same home
// reads back what the first left.
TEST(ShellIntegrationTest, RegistryBackedMethodsAndASecondLaunch) {
  test::ChildOptions options;
  // The hive's own place, under the user's configuration directory.
  options.env["XDG_CONFIG_HOME"] = test::MakeTempDir();
  options.env["VIREO_TEST_REGISTRY_HIVE"] = std::nullopt;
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

// Recent documents in a recent folder and a drive of the test's own, user
// tasks and the application id.
TEST(ShellIntegrationTest, RecentDocumentsAndUserTasks) {
  const std::string dir = test::MakeTempDir();
  test::ChildOptions options;
  options.env["XDG_DATA_HOME"] = dir + "/data";
  options.env["XDG_CONFIG_HOME"] = dir + "/config";
  options.env["VIREO_WINDOWS_DRIVES"] = "C=" + test::MakeTempDir();
  test::ChildResult result =
      test::RunChild({test::VireoExecutable(),
                      test::SourceDir() + "/tests/apps/recent_documents"},
                     options);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out.find("FAILED"), std::string::npos) << result.out;
  EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 12)
      << result.out;
}

}  // namespace
}  // namespace vireo
