#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

// The script surface with the stand-in's controls: texts, prefixes, views,
// every Error by length and the order of the checks.
TEST(SafeStorageTest, MainScriptChecksPass) {
  test::ChildResult result =
      test::RunChild({test::VireoExecutable(),
                      test::SourceDir() + "/tests/apps/safe_storage"});
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.err.find("failed:"), std::string::npos) << result.err;
}

// Real processes: the key outlives the process and belongs to one user.
TEST(SafeStorageTest, KeyPersistsPerUserAcrossRuns) {
  const std::string app = test::SourceDir() + "/tests/apps/safe_storage_store";
  const std::string file = test::MakeTempDir() + "/sealed";
  auto run = [&](const std::string& home, const std::string& command,
                 const std::string& text) {
    test::ChildOptions options;
    options.env["HOME"] = home;
    options.env["XDG_CONFIG_HOME"] = home + "/config";
    return test::RunChild({test::VireoExecutable(), app, command, file, text},
                          options);
  };
  const std::string home = test::MakeTempDir();
  test::ChildResult sealed = run(home, "seal", "kept across runs");
  ASSERT_EQ(sealed.exit_code, 0) << sealed.err;
  EXPECT_EQ("kept across runs\n", run(home, "open", "-").out);
  EXPECT_EQ("error 76\n", run(test::MakeTempDir(), "open", "-").out);
}

}  // namespace
}  // namespace vireo
