// A service worker's own engine answering the developer tools, through the
// real executable: the main script's debugger in a child session of a
// page's session.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

TEST(WorkerInspectorAppTest, WorkersAnswerPauseAndStopWhilePaused) {
  test::ChildOptions options;
  options.env["VIREO_NODE_MODE"] = std::nullopt;
  options.env["XDG_CONFIG_HOME"] = test::MakeTempDir();
  const test::ChildResult result = test::RunChild(
      {test::VireoExecutable(), "--user-data-dir=" + test::MakeTempDir(),
       test::SourceDir() + "/tests/apps/worker_inspector"},
      options);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  EXPECT_EQ(result.out.find("FAILED"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("all checks passed"), std::string::npos)
      << result.out << result.err;
}

}  // namespace
}  // namespace vireo
