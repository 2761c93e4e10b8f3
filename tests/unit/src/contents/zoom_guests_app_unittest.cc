// Zoom and guests through the real executable: the application under
// tests/apps runs twice over one user-data directory, setting levels in the
// first run and finding the persistent session's again in the second.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

TEST(ZoomGuestsAppTest, ZoomReachesPagesLastsAndGuestsFollow) {
  test::ChildOptions options;
  options.env["VIREO_NODE_MODE"] = std::nullopt;
  const std::string user_data = test::MakeTempDir();
  for (const char* phase : {"first", "second"}) {
    SCOPED_TRACE(phase);
    test::ChildResult result = test::RunChild(
        {test::VireoExecutable(), test::SourceDir() + "/tests/apps/zoom_guests",
         user_data, phase},
        options);
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
    EXPECT_EQ(result.out.find("FAILED"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("all checks passed"), std::string::npos)
        << result.out;
  }
}

}  // namespace
}  // namespace vireo
