// File-system handles a page posts to its shared worker, and to another
// origin's, through the real executable (tests/apps/shared_worker_file_handles
// holds the checks).

#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

// The page's own shared worker reads and writes under the page's grants and
// cannot ask the user; another origin's opens nothing.
TEST(SharedWorkerFileHandlesAppTest, WorkersUseHandlesOfTheirOriginOnly) {
  test::ChildOptions options;
  options.env["VIREO_NODE_MODE"] = std::nullopt;
  for (const char* name :
       {"http_proxy", "https_proxy", "all_proxy", "no_proxy", "HTTP_PROXY",
        "HTTPS_PROXY", "ALL_PROXY", "NO_PROXY"}) {
    options.env[name] = std::nullopt;
  }
  test::ChildResult result = test::RunChild(
      {test::VireoExecutable(), "--user-data-dir=" + test::MakeTempDir(),
       test::SourceDir() + "/tests/apps/shared_worker_file_handles"},
      options);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  EXPECT_EQ(result.out.find("FAILED"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("all checks passed"), std::string::npos)
      << result.out << result.err;
}

}  // namespace
}  // namespace vireo
