#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

// The host-resolver and proxy settings from a main script, with no proxy
// from the environment and a local state of the test's own.
TEST(AppNetworkSettingsTest, MainScriptChecksPass) {
  test::ChildOptions options;
  for (const char* name :
       {"http_proxy", "https_proxy", "ftp_proxy", "all_proxy", "no_proxy",
        "HTTP_PROXY", "HTTPS_PROXY", "FTP_PROXY", "ALL_PROXY", "NO_PROXY"}) {
    options.env[name] = std::nullopt;
  }
  test::ChildResult result = test::RunChild(
      {test::VireoExecutable(),
       "--host-rules=MAP a.test 127.0.0.1, MAP skip.test 127.0.0.1",
       "--user-data-dir=" + test::MakeTempDir(),
       test::SourceDir() + "/tests/apps/app_network"},
      options);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.err.find("failed:"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace vireo
