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

}  // namespace
}  // namespace vireo
