// Frame objects through the real executable: the application under
// tests/apps checks them against pages in real renderers, and the examples
// whose pages talk to their main scripts run to their ends.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

test::ChildResult RunFolder(const std::string& folder) {
  test::ChildOptions options;
  options.env["VIREO_NODE_MODE"] = std::nullopt;
  return test::RunChild({test::VireoExecutable(), test::SourceDir() + folder},
                        options);
}

TEST(FrameAppsTest, FrameChecksPassAgainstRealRenderers) {
  test::ChildResult result = RunFolder("/tests/apps/frames");
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  EXPECT_EQ(result.out.find("FAILED"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find(" passed"), std::string::npos) << result.out;
}

TEST(FrameAppsTest, ThePagesExampleTalksToItsPage) {
  test::ChildResult result = RunFolder("/examples/pages");
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  // The loading events interleave with the page's messages; the main
  // script's side of each message kind is there.
  for (const char* line :
       {"event: dom-ready\n", "event: did-stop-loading\n",
        "the page is running\n",
        "2 + 3 = 5; the main script answered \"no clock here (what time is "
        "it?)\"\n",
        "the page heard: hello from the main script\n",
        "the page doubled 21: 42\n",
        // The tools' console: the page's line, the typed expression and
        // its answer.
        "tools log: a line from the page\n", "tools input: document.title\n",
        "tools result: A page that talks\n"}) {
    EXPECT_NE(result.out.find(line), std::string::npos) << line << result.out;
  }
}

// The page comes from the example's own scheme, reaches the main script's
// handlers through its preload's bridge and quits the application itself.
TEST(FrameAppsTest, TheCatalogExampleServesItsPageAndAnswersIt) {
  test::ChildResult result = RunFolder("/examples/catalog");
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  EXPECT_EQ(result.out,
            "A short list, served from app://catalog\n"
            "added milk: 3 items\n"
            "refused: an item needs a name\n"
            "the page shows: tea, bread, milk\n")
      << result.err;
}

}  // namespace
}  // namespace vireo
