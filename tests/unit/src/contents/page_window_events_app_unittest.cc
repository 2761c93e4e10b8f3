// A page's window events, timing and navigator through the real
// executable: the application under tests/apps runs the checks and says
// whether they held.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

TEST(PageWindowEventsAppTest, EventsTimingAndNavigatorBehaveAsInABrowser) {
  test::ChildOptions options;
  options.env["VIREO_NODE_MODE"] = std::nullopt;
  test::ChildResult result =
      test::RunChild({test::VireoExecutable(),
                      test::SourceDir() + "/tests/apps/page_window_events"},
                     options);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  EXPECT_EQ(result.out.find("FAILED"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("all checks passed"), std::string::npos)
      << result.out << result.err;
}

}  // namespace
}  // namespace vireo
