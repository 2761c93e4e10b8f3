// A page's stylesheets and computed style through the real executable: the
// application under tests/apps loads links through a protocol handler,
// checks @import, the cascade, the object model, inline style and the load
// event, and resizes its window and switches the colour scheme under the
// page's media queries.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

TEST(PageStyleAppTest, StylesheetsCascadeAndMediaQueriesFollowTheWindow) {
  test::ChildOptions options;
  options.env["VIREO_NODE_MODE"] = std::nullopt;
  test::ChildResult result = test::RunChild(
      {test::VireoExecutable(), test::SourceDir() + "/tests/apps/page_style"},
      options);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  EXPECT_EQ(result.out.find("FAILED"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("all checks passed"), std::string::npos)
      << result.out << result.err;
}

}  // namespace
}  // namespace vireo
