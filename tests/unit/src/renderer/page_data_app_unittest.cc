// A page's text and data globals through the real executable: the
// application under tests/apps checks URL (with a table of the URL
// standard's cases), text coding, base64, crypto, Blob, FileReader,
// FormData and fetch bodies against a loopback server, object URLs kept to
// their origin, and Node's own classes where a world has Node.js.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

TEST(PageDataAppTest, PagesAndPreloadsGetTheirTextAndDataGlobals) {
  test::ChildOptions options;
  options.env["VIREO_NODE_MODE"] = std::nullopt;
  test::ChildResult result = test::RunChild(
      {test::VireoExecutable(), test::SourceDir() + "/tests/apps/page_data"},
      options);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  EXPECT_EQ(result.out.find("FAILED"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("all checks passed"), std::string::npos)
      << result.out << result.err;
}

}  // namespace
}  // namespace vireo
