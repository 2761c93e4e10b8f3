// Pages' IndexedDB through the real executable: the application under
// tests/apps runs twice over one user-data directory, writing in the first
// run and reading back in the second.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

TEST(IndexedDBAppTest, DatabasesLastPerOriginAndFollowTheStandard) {
  test::ChildOptions options;
  options.env["VIREO_NODE_MODE"] = std::nullopt;
  for (const char* proxy : {"http_proxy", "https_proxy", "all_proxy",
                            "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"}) {
    options.env[proxy] = std::nullopt;
  }
  const std::string user_data = test::MakeTempDir();
  const struct {
    const char* phase;
    const char* passed;
  } runs[] = {{"first", "7 passed"}, {"second", "2 passed"}};
  for (const auto& run : runs) {
    SCOPED_TRACE(run.phase);
    test::ChildResult result = test::RunChild(
        {test::VireoExecutable(), test::SourceDir() + "/tests/apps/indexed_db",
         user_data, run.phase},
        options);
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
    EXPECT_EQ(result.out.find("FAILED"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find(run.passed), std::string::npos) << result.out;
  }
}

}  // namespace
}  // namespace vireo
