// A page's own navigations through the real executable: the application
// under tests/apps follows links, sets its location, submits forms to a
// loopback server, moves through its history and asks beforeunload, and
// checks what the main script and the server see.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

TEST(PageNavigationAppTest, LinksLocationFormsAndHistoryNavigateThePage) {
  test::ChildOptions options;
  options.env["VIREO_NODE_MODE"] = std::nullopt;
  test::ChildResult result =
      test::RunChild({test::VireoExecutable(),
                      test::SourceDir() + "/tests/apps/page_navigation"},
                     options);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  EXPECT_EQ(result.out.find("FAILED"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("all checks passed"), std::string::npos)
      << result.out << result.err;
}

}  // namespace
}  // namespace vireo
