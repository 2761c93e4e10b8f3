#include <gtest/gtest.h>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

// Privileged schemes, the protocol object and the answers of script
// handlers, from a main script over the requester harness.
TEST(ProtocolAppTest, MainScriptChecksPass) {
  test::ChildOptions options;
  options.env["XDG_CONFIG_HOME"] = test::MakeTempDir();
  test::ChildResult result =
      test::RunChild({test::VireoExecutable(), "--js-flags=--expose-gc",
                      test::SourceDir() + "/tests/apps/protocol"},
                     options);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.err;
}

// A file handler serving a folder under a standard scheme: every spelling
// of a climb out of it, fetched or loaded by a page, reaches the handler
// canonical and is served from inside; http paths resolve the same.
TEST(ProtocolAppTest, FolderHandlerStaysInsideItsFolder) {
  test::ChildOptions options;
  options.env["XDG_CONFIG_HOME"] = test::MakeTempDir();
  for (const char* proxy : {"http_proxy", "https_proxy", "all_proxy",
                            "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"}) {
    options.env[proxy] = std::nullopt;
  }
  test::ChildResult result =
      test::RunChild({test::VireoExecutable(),
                      test::SourceDir() + "/tests/apps/protocol_folder"},
                     options);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
}

}  // namespace
}  // namespace vireo
