// Content scripts registered at run time through the real executable: the
// application under tests/apps/extensions_scripts registers, lists,
// updates and unregisters them from a background page, then a second
// launch over the same user-data folder finds only the kept ones.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

test::ChildResult Launch(const std::string& user_data,
                         const std::string& root,
                         const std::string& which) {
  test::ChildOptions options;
  options.env["VIREO_NODE_MODE"] = std::nullopt;
  options.env["XDG_CONFIG_HOME"] = root + "/config";
  options.env["VIREO_TEST_SCRIPTS_ROOT"] = root;
  options.env["VIREO_TEST_SCRIPTS_LAUNCH"] = which;
  return test::RunChild(
      {test::VireoExecutable(), "--user-data-dir=" + user_data,
       test::SourceDir() + "/tests/apps/extensions_scripts"},
      options);
}

TEST(ExtensionsScriptsAppTest, RegisteredScriptsReachNewDocumentsAndPersist) {
  const std::string user_data = test::MakeTempDir();
  const std::string root = test::MakeTempDir();
  for (const char* which : {"first", "second"}) {
    test::ChildResult result = Launch(user_data, root, which);
    EXPECT_FALSE(result.timed_out) << which;
    EXPECT_EQ(result.exit_code, 0) << which << result.out << result.err;
    EXPECT_EQ(result.out.find("FAILED"), std::string::npos)
        << which << result.out;
    EXPECT_NE(result.out.find("all checks passed"), std::string::npos)
        << which << result.out << result.err;
  }
}

}  // namespace
}  // namespace vireo
