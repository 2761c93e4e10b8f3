// The remote-debugging server's port rule, its loopback socket, and the
// runtime's part in the protocol: the quit method.

#include "src/net/remote_debugging_server.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/base/test/task_environment.h"
#include "platform/network/net/base/ip_endpoint.h"
#include "src/net/app_devtools_manager_delegate.h"

namespace vireo {
namespace {

TEST(RemoteDebuggingServerTest, PortSwitchValues) {
  // 65534 is the highest port accepted, and 65535 already falls back to 0. Text that is not wholly
  // a number does the same, so a result of 0 does not tell a bad value from a plain "0".
  const struct {
    const char* value;
    uint16_t port;
  } kCases[] = {
      {"9222", 9222}, {"0", 0}, {"65534", 65534}, {"65535", 0},
      {"-1", 0},      {"", 0},  {"9222x", 0},     {" 9222", 0},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(ParseRemoteDebuggingPort(c.value), c.port) << c.value;
  }
}

TEST(RemoteDebuggingServerTest, ListensOnLoopbackAndRefusesABusyPort) {
  LoopbackServerSocketFactory factory("127.0.0.1", 0);
  std::unique_ptr<net::TCPServerSocket> socket =
      factory.CreateWebServerSocket();
  ASSERT_TRUE(socket);
  net::IPEndPoint local;
  ASSERT_EQ(socket->GetLocalAddress(&local), 0);
  EXPECT_EQ(local.address.ToString(), "127.0.0.1");
  // Port 0 lets the system choose, so the real number has to be read back from the socket.
  EXPECT_NE(local.port, 0);
  EXPECT_EQ(socket->backlog(), 10);
  // The first socket is still open here, which is what makes its port busy; releasing it earlier
  // would let this one succeed.
  LoopbackServerSocketFactory busy("127.0.0.1", local.port);
  EXPECT_FALSE(busy.CreateWebServerSocket());
}

TEST(RemoteDebuggingServerTest, OnlyTheQuitMethodIsTaken) {
  base::test::TaskEnvironment environment;
  AppDevToolsManagerDelegate delegate;
  // The method name must match in full and in case, and a message that does not parse is passed on
  // too.
  const std::string kPassed[] = {
      R"({"id":1,"method":"browser.close"})",
      R"({"id":2,"method":"Browser.closeAll"})",
      R"({"id":3,"method":"Runtime.evaluate","params":{}})",
      "not json",
  };
  for (const std::string& message : kPassed) {
    std::string seen;
    delegate.HandleCommand(
        nullptr, message,
        base::BindOnce([](std::string* out, std::string m) { *out = m; },
                       &seen));
    // The callback has run before HandleCommand returns, with the message unchanged.
    EXPECT_EQ(seen, message);
  }
  bool ran = false;
  delegate.HandleCommand(
      nullptr, R"({"id":4,"method":"Browser.close"})",
      base::BindOnce([](bool* ran, std::string) { *ran = true; }, &ran));
  // Handled: never answered, and the quit request is posted.
  EXPECT_FALSE(ran);
  // Runs what was posted, so the second check also rules out a late answer.
  environment.RunUntilIdle();
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace vireo
