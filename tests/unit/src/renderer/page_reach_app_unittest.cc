// What a hostile page reaches, through the real executable: the
// application under tests/apps tries it against pages in real renderers,
// sandboxed and not.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

TEST(PageReachAppTest, PagesReachOnlyWhatTheirPreferencesGive) {
  test::ChildOptions options;
  options.env["VIREO_NODE_MODE"] = std::nullopt;
  test::ChildResult result = test::RunChild(
      {test::VireoExecutable(), test::SourceDir() + "/tests/apps/page_reach"},
      options);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  EXPECT_EQ(result.out.find("FAILED"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("5 passed"), std::string::npos) << result.out;
}

}  // namespace
}  // namespace vireo
