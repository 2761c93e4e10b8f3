// The user's activation of pages through the real executable: the
// application under tests/apps/page_activation activates pages by script
// runs with the gesture flag and by a click, and reads the clipboard only
// when activated and allowed by the session's check hook.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

TEST(PageActivationAppTest, GesturesClicksAndClipboardReads) {
  test::ChildOptions options;
  options.env["VIREO_NODE_MODE"] = std::nullopt;
  options.env["XDG_CONFIG_HOME"] = test::MakeTempDir();
  test::ChildResult result = test::RunChild(
      {test::VireoExecutable(), "--user-data-dir=" + test::MakeTempDir(),
       test::SourceDir() + "/tests/apps/page_activation"},
      options);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  EXPECT_EQ(result.out.find("FAILED"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("all checks passed"), std::string::npos)
      << result.out << result.err;
}

}  // namespace
}  // namespace vireo
