#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

// The net module's functions from a main script; names resolve through
// the host rules, so nothing leaves the machine.
TEST(NetModuleTest, MainScriptChecksPass) {
  test::ChildResult result = test::RunChild(
      {test::VireoExecutable(),
       "--host-rules=MAP gone.test ~NOTFOUND, MAP app.test 127.0.0.1",
       test::SourceDir() + "/tests/apps/net_module"});
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.err.find("failed:"), std::string::npos) << result.err;
}

// The URL loader against the script's own loopback server, from the main
// script and a utility child; the proxy variables are cleared and other
// names come from the host rules, so nothing leaves the machine.
TEST(NetModuleTest, UrlLoaderChecksPass) {
  test::ChildOptions options;
  options.env["XDG_CONFIG_HOME"] = test::MakeTempDir();
  // Error lines reach standard error.
  options.env["VIREO_ENABLE_LOGGING"] = "1";
  for (const char* name :
       {"http_proxy", "https_proxy", "all_proxy", "no_proxy", "HTTP_PROXY",
        "HTTPS_PROXY", "ALL_PROXY", "NO_PROXY"}) {
    options.env[name] = std::nullopt;
  }
  test::ChildResult result =
      test::RunChild({test::VireoExecutable(), "--js-flags=--expose-gc",
                      "--host-rules=MAP gone.test ~NOTFOUND, "
                      "MAP a.test 127.0.0.1, MAP b.test 127.0.0.1",
                      test::SourceDir() + "/tests/apps/net_loader"},
                     options);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.err.find("failed:"), std::string::npos) << result.err;
  // The body source's word on the 307 that asked for its body again.
  EXPECT_NE(
      result.err.find("Chunked upload body requested twice; no data sent."),
      std::string::npos)
      << result.err;
}

}  // namespace
}  // namespace vireo
