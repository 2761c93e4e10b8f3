// Remote debugging through the real executable: a protocol client drives
// a second application over the loopback port and over the pipe.

#include <gtest/gtest.h>

#include "tests/support/app_checks.h"

namespace vireo {
namespace {

TEST(RemoteDebuggingAppTest, AClientDrivesAnotherApplication) {
  test::ExpectAppChecksPass("remote_debugging");
}

}  // namespace
}  // namespace vireo
