#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

// Pages' network hints from a main script: preconnect events on the
// session, none without a session object, no connection, and DNS
// prefetches through the host rules, so nothing leaves the machine; links
// a page script adds count as the parsed ones.
TEST(NetworkHintsAppTest, MainScriptChecksPass) {
  test::ChildResult result = test::RunChild(
      {test::VireoExecutable(),
       "--host-rules=MAP hint.test 127.0.0.1, MAP first.test 127.0.0.1, "
       "MAP late.test 127.0.0.1",
       test::SourceDir() + "/tests/apps/network_hints"});
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.err.find("failed:"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace vireo
