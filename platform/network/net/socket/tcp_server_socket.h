#ifndef PLATFORM_NETWORK_NET_SOCKET_TCP_SERVER_SOCKET_H_
#define PLATFORM_NETWORK_NET_SOCKET_TCP_SERVER_SOCKET_H_

#include <atomic>
#include <cstdint>

#include "platform/network/net/base/ip_endpoint.h"

namespace net {

// A listening TCP socket over the system's own. One thread listens and
// accepts; `Close` may come from another.
class TCPServerSocket {
 public:
  TCPServerSocket() = default;
  TCPServerSocket(const TCPServerSocket&) = delete;
  TCPServerSocket& operator=(const TCPServerSocket&) = delete;
  ~TCPServerSocket();

  // Binds `address` (port 0: one the system picks) and listens; OK or a
  // network error (ERR_ADDRESS_IN_USE for a busy port).
  int Listen(const IPEndPoint& address, int backlog);
  // The bound address, once listening.
  int GetLocalAddress(IPEndPoint* address) const;
  // The listening descriptor; -1 before `Listen` succeeds.
  int fd() const { return fd_.load(); }
  int backlog() const { return backlog_; }
  // Blocks for the next connection: its descriptor, or -1 once the socket
  // is closed (from another thread, with `Close`).
  int Accept();
  // Stops listening and wakes a blocked `Accept`.
  void Close();

 private:
  std::atomic<int> fd_{-1};
  int backlog_ = 0;
};

}  // namespace net

#endif  // PLATFORM_NETWORK_NET_SOCKET_TCP_SERVER_SOCKET_H_
