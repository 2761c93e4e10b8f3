#ifndef SRC_NET_REMOTE_DEBUGGING_SERVER_H_
#define SRC_NET_REMOTE_DEBUGGING_SERVER_H_

#include <cstdint>
#include <memory>
#include <string>

#include "platform/content/public/browser/devtools_socket_factory.h"

namespace vireo {

// The remote-debugging server's socket: always on 127.0.0.1.
class LoopbackServerSocketFactory : public content::DevToolsSocketFactory {
 public:
  LoopbackServerSocketFactory(std::string address, uint16_t port)
      : address_(std::move(address)), port_(port) {}

  // content::DevToolsSocketFactory: listens with a backlog of 10; null on
  // any listen error.
  std::unique_ptr<net::TCPServerSocket> CreateWebServerSocket() override;

  const std::string& address() const { return address_; }
  uint16_t port() const { return port_; }

 private:
  const std::string address_;
  const uint16_t port_;
};

// The port the remote-debugging port switch's value names: a decimal number
// below 65535, else 0 (one the system picks).
uint16_t ParseRemoteDebuggingPort(const std::string& value);

// Starts the engine's remote-debugging server on the port of the process's
// switch, writing its active port into the session-data folder.
void StartRemoteDebuggingServer();

}  // namespace vireo

#endif  // SRC_NET_REMOTE_DEBUGGING_SERVER_H_
