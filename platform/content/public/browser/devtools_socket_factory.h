#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_DEVTOOLS_SOCKET_FACTORY_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_DEVTOOLS_SOCKET_FACTORY_H_

#include <memory>

#include "platform/network/net/socket/tcp_server_socket.h"

namespace content {

// Makes the remote-debugging server's listening socket. The server owns
// the factory from then on.
class DevToolsSocketFactory {
 public:
  virtual ~DevToolsSocketFactory() = default;
  // A listening socket; null when none can be made.
  virtual std::unique_ptr<net::TCPServerSocket> CreateWebServerSocket() = 0;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_DEVTOOLS_SOCKET_FACTORY_H_
