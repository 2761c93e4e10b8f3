// Node.js in a page's dedicated workers, through the real executable: only a
// page whose preferences ask for it gives its workers `require` and
// `process`.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

TEST(WorkerNodeAppTest, WorkersGetNodeOnlyWhenThePageAsks) {
  test::ChildOptions options;
  options.env["VIREO_NODE_MODE"] = std::nullopt;
  test::ChildResult result = test::RunChild(
      {test::VireoExecutable(), test::SourceDir() + "/tests/apps/worker_node"},
      options);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out,
            "default: undefined none\n"
            "unsandboxed: undefined none\n"
            "nodeIntegration: undefined none\n"
            "nodeIntegrationInWorker: function worker\n"
            "unhandled rejection: still running object\n")
      << result.err;
}

}  // namespace
}  // namespace vireo
