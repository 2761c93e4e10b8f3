// The session's permission hooks and certificate procedure deciding a real
// page's requests and loads, through the real executable and the apps
// under tests/apps.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

test::ChildResult RunApp(const std::string& name) {
  test::ChildOptions options;
  options.env["VIREO_NODE_MODE"] = std::nullopt;
  // The loopback server is reached straight.
  for (const char* proxy : {"http_proxy", "https_proxy", "all_proxy",
                            "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"}) {
    options.env[proxy] = std::nullopt;
  }
  return test::RunChild(
      {test::VireoExecutable(), test::SourceDir() + "/tests/apps/" + name},
      options);
}

TEST(SessionHooksAppTest, PermissionHooksDecideThePageRequests) {
  test::ChildResult result = RunApp("page_permissions");
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  EXPECT_EQ(result.out, "ok\n");
}

TEST(SessionHooksAppTest, CertificateProcedureJudgesServers) {
  test::ChildResult result = RunApp("cert_verify_proc");
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  EXPECT_EQ(result.out, "ok\n");
}

}  // namespace
}  // namespace vireo
