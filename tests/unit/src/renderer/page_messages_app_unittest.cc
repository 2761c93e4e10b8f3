// Pages of web windows in the real executable talk to the main script: the
// applications under tests/apps print what their pages sent.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

TEST(PageMessagesAppTest, PageScriptsReachTheMainScript) {
  // A frame's event keys, in order, with and without the answer key.
  const std::string head = "preventDefault,defaultPrevented,type,sender,";
  const std::string frame = "sourceFrame,routeId,processId,frameNodeNumber";
  const std::string keys = head + frame;
  const std::string keys_with_answer = head + "answerChannel," + frame;
  struct Case {
    const char* app;
    std::string out;
  } cases[] = {
      {"page_messages",
       "report {\"joined\":\"a/b\",\"sum\":5,\"answer\":\"who: the main "
       "script\"}\nruntime id true\nsender true\npage heard hello\n"
       "preloaded object undefined\n"},
      // The event keys in order; the internal flag hidden from `in` and
      // set only on the runtime's own send.
      {"page_event_keys",
       "page-message-sync vireo-preload-scripts " + keys_with_answer +
           " false true\n" + "page-message one " + keys + " false false\n" +
           "page-invoke two " + keys_with_answer + " false false\n" +
           "page-message-sync three " + keys_with_answer + " false false\n" +
           "page-ports four " + keys + " false false\n"},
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
