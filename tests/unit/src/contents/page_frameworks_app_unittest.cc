// Front-end frameworks' production builds through the real executable:
// each of the application's pages renders with one framework and answers
// clicks dispatched from the main script.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

TEST(PageFrameworksAppTest, FrameworksRenderAndAnswerClicks) {
  test::ChildOptions options;
  options.env["VIREO_NODE_MODE"] = std::nullopt;
  // Made from the pinned packages at build time.
  options.env["VIREO_PAGE_FRAMEWORKS_DIR"] =
      test::BuildDir() + "/gen/tests/page_frameworks";
  test::ChildResult result =
      test::RunChild({test::VireoExecutable(),
                      test::SourceDir() + "/tests/apps/page_frameworks"},
                     options);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  EXPECT_EQ(result.out, "ok\n") << result.err;
}

}  // namespace
}  // namespace vireo
