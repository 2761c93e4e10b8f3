// The engine's own spell checking of editable fields through the real
// executable: the application under tests/apps/field_spelling types into
// a page's fields, opens context menus over them and replaces the marked
// words.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

TEST(FieldSpellingAppTest, MarksMenusAndReplacements) {
  test::ChildOptions options;
  options.env["VIREO_NODE_MODE"] = std::nullopt;
  options.env["XDG_CONFIG_HOME"] = test::MakeTempDir();
  test::ChildResult result = test::RunChild(
      {test::VireoExecutable(), "--user-data-dir=" + test::MakeTempDir(),
       test::SourceDir() + "/tests/apps/field_spelling"},
      options);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  EXPECT_EQ(result.out.find("FAILED"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("all checks passed"), std::string::npos)
      << result.out << result.err;
}

}  // namespace
}  // namespace vireo
