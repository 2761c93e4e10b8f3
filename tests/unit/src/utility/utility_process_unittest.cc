#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

std::string AppDir() {
  return test::SourceDir() + "/tests/apps/utility_process";
}

// Launch events and streams, exit codes on both roads, kill, environment,
// option errors, the port in both directions, a fatal error in the child
// and the system preferences in a child.
TEST(UtilityProcessTest, MainScriptChecksPass) {
  // Many children start one after another: slow on a loaded machine.
  test::ChildOptions options;
  options.timeout = std::chrono::seconds(100);
  test::ChildResult result =
      test::RunChild({test::VireoExecutable(), AppDir()}, options);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.err.find("failed:"), std::string::npos) << result.err;
}

TEST(UtilityProcessTest, QuitWithLiveChildEmitsExitWithZero) {
  test::ChildResult result =
      test::RunChild({test::VireoExecutable(), AppDir(), "quit"});
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out, "exit 0\n") << result.err;
}

// A child whose authentication challenges the main process answers,
// against loopback servers, with no proxy from the environment.
TEST(UtilityProcessTest, ChildChallengesReachTheLoginEvent) {
  test::ChildOptions options;
  for (const char* name : {"http_proxy", "https_proxy", "all_proxy",
                           "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"}) {
    options.env[name] = std::nullopt;
  }
  test::ChildResult result =
      test::RunChild({test::VireoExecutable(),
                      test::SourceDir() + "/tests/apps/utility_login"},
                     options);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.err.find("failed:"), std::string::npos) << result.err;
}

// A child's host resolutions go through the browser's resolver, with its
// host rules, and its notifier reads the machine.
TEST(UtilityProcessTest, ChildResolvesHostsAndSeesTheConnection) {
  test::ChildResult result = test::RunChild(
      {test::VireoExecutable(),
       "--host-rules=MAP gone.test ~NOTFOUND, MAP app.test 127.0.0.1",
       test::SourceDir() + "/tests/apps/utility_net"});
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.err.find("failed:"), std::string::npos) << result.err;
}

// The example's worker answers over its port and ends with 0.
TEST(UtilityProcessTest, ExampleExchangesAMessageAndEnds) {
  test::ChildResult result = test::RunChild(
      {test::VireoExecutable(), test::SourceDir() + "/examples/utility"});
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out,
            "the worker says the sum is 10\nthe worker ended with 0\n")
      << result.err;
}

}  // namespace
}  // namespace vireo
