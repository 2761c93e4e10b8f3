// Spell checking from pages through the real executable: the application
// under tests/apps/page_spelling asks its frames about words against the
// session's dictionary and custom words, and installs script providers.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

TEST(PageSpellingAppTest, WordQueriesAndProviders) {
  test::ChildOptions options;
  options.env["VIREO_NODE_MODE"] = std::nullopt;
  options.env["XDG_CONFIG_HOME"] = test::MakeTempDir();
  test::ChildResult result = test::RunChild(
      {test::VireoExecutable(), "--user-data-dir=" + test::MakeTempDir(),
       test::SourceDir() + "/tests/apps/page_spelling"},
      options);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  EXPECT_EQ(result.out.find("FAILED"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("all checks passed"), std::string::npos)
      << result.out << result.err;
}

}  // namespace
}  // namespace vireo
