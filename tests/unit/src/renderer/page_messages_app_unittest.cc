// Pages of web windows in the real executable talk to the main script: the
// applications under tests/apps print what their pages sent.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

TEST(PageMessagesAppTest, PageScriptsReachTheMainScript) {
  struct Case {
    const char* app;
    const char* out;
  } cases[] = {
      {"page_messages",
       "report {\"joined\":\"a/b\",\"sum\":5,\"answer\":\"who: the main "
       "script\"}\nsender true\npage heard hello\npreloaded object "
       "undefined\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.app);
    test::ChildOptions options;
    options.env["VIREO_NODE_MODE"] = std::nullopt;
    test::ChildResult result = test::RunChild(
        {test::VireoExecutable(), test::SourceDir() + "/tests/apps/" + c.app},
        options);
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
    EXPECT_EQ(result.out, c.out) << result.err;
  }
}

}  // namespace
}  // namespace vireo
