#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

// A loopback port nothing listens on now.
int UnusedPort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (fd >= 0) {
      close(fd);
    }
    return 0;
  }
  close(fd);
  return ntohs(address.sin_port);
}

// The browser's secure-origin allow-list reaches each page's renderer: an
// allow-listed plain-HTTP origin is a secure context there, another is not.
TEST(SecureOriginsAppTest, AllowListedOriginIsASecureContext) {
  const int port = UnusedPort();
  ASSERT_NE(port, 0);
  test::ChildOptions options;
  options.env["VIREO_TEST_PORT"] = std::to_string(port);
  test::ChildResult result = test::RunChild(
      {test::VireoExecutable(),
       "--host-rules=MAP dev.test 127.0.0.1, MAP other.test 127.0.0.1",
       "--secure-origin-allowlist=http://dev.test:" + std::to_string(port),
       test::SourceDir() + "/tests/apps/secure_origins"},
      options);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.err.find("failed:"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace vireo
