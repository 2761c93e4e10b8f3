// Pages' device requests reaching the application, through the real
// executable and the app under tests/apps/devices.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

// Runs the real executable as a child process, once for each of four app directories, and judges
// it only from outside. AppOptions supplies the environment shared by these runs, and RunChild
// returns the result. A run passes when it did not time out, exited with 0 and wrote exactly "ok"
// and a newline to its output.
test::ChildOptions AppOptions() {
  test::ChildOptions options;
  options.env["VIREO_NODE_MODE"] = std::nullopt;
  // Both spellings are listed because environment names are case-sensitive on POSIX systems and
  // programs differ in which one they read.
  for (const char* proxy : {"http_proxy", "https_proxy", "all_proxy",
                            "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"}) {
    options.env[proxy] = std::nullopt;
  }
  return options;
}

TEST(DevicesAppTest, HidRequestsReachTheSession) {
  test::ChildResult result = test::RunChild(
      {test::VireoExecutable(), test::SourceDir() + "/tests/apps/devices"},
      AppOptions());
  EXPECT_FALSE(result.timed_out);
  // The exit code alone does not say what went wrong in the child, so a mismatch also prints both
  // of its streams.
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  EXPECT_EQ(result.out, "ok\n");
}

TEST(DevicesAppTest, SerialAndUsbRequestsReachTheSession) {
  test::ChildResult result =
      test::RunChild({test::VireoExecutable(),
                      test::SourceDir() + "/tests/apps/devices/serial_usb"},
                     AppOptions());
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  EXPECT_EQ(result.out, "ok\n");
}

TEST(DevicesAppTest, BluetoothChoosersAndPairingReachTheApplication) {
  test::ChildResult result =
      test::RunChild({test::VireoExecutable(),
                      test::SourceDir() + "/tests/apps/devices/bluetooth"},
                     AppOptions());
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  EXPECT_EQ(result.out, "ok\n");
}

TEST(DevicesAppTest, PageMembersAskTheApplication) {
  test::ChildResult result =
      test::RunChild({test::VireoExecutable(),
                      test::SourceDir() + "/tests/apps/devices/page_members"},
                     AppOptions());
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  EXPECT_EQ(result.out, "ok\n");
}

}  // namespace
}  // namespace vireo
