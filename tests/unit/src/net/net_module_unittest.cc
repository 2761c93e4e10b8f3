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

}  // namespace
}  // namespace vireo
