// Windows and frames a page's scripts reach, through the real executable:
// the application under tests/apps decides the page's window.open, and
// checks opener, closing, messages and iframes from both sides.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

TEST(PageWindowsAppTest, PagesOpenWindowsAndReachTheirFrames) {
  test::ChildOptions options;
  options.env["VIREO_NODE_MODE"] = std::nullopt;
  test::ChildResult result = test::RunChild(
      {test::VireoExecutable(), test::SourceDir() + "/tests/apps/page_windows"},
      options);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  EXPECT_EQ(result.out.find("FAILED"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("all checks passed"), std::string::npos)
      << result.out << result.err;
}

}  // namespace
}  // namespace vireo
