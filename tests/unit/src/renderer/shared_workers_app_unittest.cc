// Pages served over loopback http share workers through the real
// executable: one worker per origin, script and name across renderers,
// refusals, load failures, and the worker's end with its last document.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

TEST(SharedWorkersAppTest, WindowsOfAnOriginShareOneWorker) {
  test::ChildOptions options;
  options.env["VIREO_NODE_MODE"] = std::nullopt;
  options.env["XDG_CONFIG_HOME"] = test::MakeTempDir();
  // The loopback server is reached straight.
  for (const char* proxy :
       {"http_proxy", "https_proxy", "all_proxy", "no_proxy", "HTTP_PROXY",
        "HTTPS_PROXY", "ALL_PROXY", "NO_PROXY"}) {
    options.env[proxy] = std::nullopt;
  }
  // Without a spare renderer, every new renderer child is a worker's.
  test::ChildResult result = test::RunChild(
      {test::VireoExecutable(), "--user-data-dir=" + test::MakeTempDir(),
       "--disable-spare-renderer",
       test::SourceDir() + "/tests/apps/shared_workers"},
      options);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  EXPECT_EQ(result.out.find("FAILED"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("all checks passed"), std::string::npos)
      << result.out << result.err;
}

}  // namespace
}  // namespace vireo
