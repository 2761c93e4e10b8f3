#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

// A page's WebSockets against a loopback server the app runs, straight and
// through the session's web-request stages.
TEST(WebSocketAppTest, MainScriptChecksPass) {
  test::ChildOptions options;
  options.env["XDG_CONFIG_HOME"] = test::MakeTempDir();
  for (const char* name : {"http_proxy", "https_proxy", "all_proxy",
                           "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"}) {
    options.env[name] = std::nullopt;
  }
  test::ChildResult result = test::RunChild(
      {test::VireoExecutable(), test::SourceDir() + "/tests/apps/websocket"},
      options);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
}

}  // namespace
}  // namespace vireo
