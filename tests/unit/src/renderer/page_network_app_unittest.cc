// A page's XMLHttpRequest and WebSocket through the real executable, each
// against loopback servers its app runs.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

// Runs one named application in a child process and hands the result to the tests below. Each of
// them asks for the same three things: no timeout, exit code 0 and exactly "ok" with a newline as
// output, so anything more that an app prints there fails its test.
test::ChildResult RunApp(const std::string& name) {
  test::ChildOptions options;
  options.env["VIREO_NODE_MODE"] = std::nullopt;
  // The loopback servers are reached straight.
  for (const char* proxy : {"http_proxy", "https_proxy", "all_proxy",
                            "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"}) {
    // Environment names are case-sensitive on Linux, so both spellings of each proxy variable are
    // listed; handling http_proxy alone would not touch HTTP_PROXY.
    options.env[proxy] = std::nullopt;
  }
  return test::RunChild(
      {test::VireoExecutable(), test::SourceDir() + "/tests/apps/" + name},
      options);
}

TEST(PageNetworkAppTest, XmlHttpRequestLoadsThroughTheFrame) {
  test::ChildResult result = RunApp("page_xhr");
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  EXPECT_EQ(result.out, "ok\n");
}

TEST(PageNetworkAppTest, WebSocketTalksOverTheConnection) {
  test::ChildResult result = RunApp("page_websocket");
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  EXPECT_EQ(result.out, "ok\n");
}

TEST(PageNetworkAppTest, IsolatedWorldsRequestWithTheirOwnClasses) {
  test::ChildResult result = RunApp("page_world_requests");
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  EXPECT_EQ(result.out, "ok\n");
}

}  // namespace
}  // namespace vireo
