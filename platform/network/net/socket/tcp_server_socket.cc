/*
 * Runs a listening TCP socket directly on the system calls. Listen sets the descriptor up in a
 * local and stores it in the atomic fd_ only once bind and listen have succeeded, so fd_ holds
 * either -1 or a listening socket. Accept and GetLocalAddress read that field, and Close swaps it
 * back to -1, after which Listen can be called again. Descriptors returned by Accept belong to the
 * caller and are not tracked here.
 */
#include "platform/network/net/socket/tcp_server_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/network/net/base/net_errors.h"

namespace net {

TCPServerSocket::~TCPServerSocket() {
  Close();
}

int TCPServerSocket::Listen(const IPEndPoint& address, int backlog) {
  if (fd_ >= 0) {
    return ERR_UNEXPECTED;
  }
  sockaddr_storage storage{};
  socklen_t length = 0;
  const std::vector<uint8_t>& bytes = address.address.bytes();
  if (address.address.IsIPv4()) {
    auto* in = reinterpret_cast<sockaddr_in*>(&storage);
    in->sin_family = AF_INET;
    in->sin_port = htons(address.port);
    std::memcpy(&in->sin_addr, bytes.data(), 4);
    length = sizeof(sockaddr_in);
  } else if (address.address.IsIPv6()) {
    auto* in6 = reinterpret_cast<sockaddr_in6*>(&storage);
    in6->sin6_family = AF_INET6;
    in6->sin6_port = htons(address.port);
    std::memcpy(&in6->sin6_addr, bytes.data(), 16);
    length = sizeof(sockaddr_in6);
  } else {
    return ERR_ADDRESS_INVALID;
  }
  // ss_family shares its place with sin_family and sin6_family, so the branch taken above also
  // picks the socket's family.
  const int fd = socket(storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    return ERR_INSUFFICIENT_RESOURCES;
  }
  const int on = 1;
  // Has to come before bind, which otherwise can refuse a port whose earlier connections are still
  // in TIME_WAIT.
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
  if (bind(fd, reinterpret_cast<sockaddr*>(&storage), length) != 0) {
    // Saved first because close may overwrite errno.
    const int error = errno;
    close(fd);
    return error == EADDRINUSE ? ERR_ADDRESS_IN_USE
           : error == EACCES   ? ERR_ACCESS_DENIED
                               : ERR_ADDRESS_INVALID;
  }
  if (listen(fd, backlog) != 0) {
    close(fd);
    return ERR_FAILED;
  }
  fd_ = fd;
  backlog_ = backlog;
  return OK;
}

int TCPServerSocket::GetLocalAddress(IPEndPoint* address) const {
  if (fd_ < 0) {
    return ERR_SOCKET_NOT_CONNECTED;
  }
  sockaddr_storage storage{};
  socklen_t length = sizeof(storage);
  if (getsockname(fd_, reinterpret_cast<sockaddr*>(&storage), &length) != 0) {
    return ERR_FAILED;
  }
  if (storage.ss_family == AF_INET) {
    auto* in = reinterpret_cast<sockaddr_in*>(&storage);
    address->address = IPAddress::FromBytes(
        reinterpret_cast<const uint8_t*>(&in->sin_addr), 4);
    address->port = ntohs(in->sin_port);
  } else {
    auto* in6 = reinterpret_cast<sockaddr_in6*>(&storage);
    address->address = IPAddress::FromBytes(
        reinterpret_cast<const uint8_t*>(&in6->sin6_addr), 16);
    address->port = ntohs(in6->sin6_port);
  }
  return OK;
}

int TCPServerSocket::Accept() {
  for (;;) {
    // Read again on each pass, so a retry after Close ends with -1.
    const int fd = fd_;
    if (fd < 0) {
      return -1;
    }
    const int accepted = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (accepted >= 0) {
      return accepted;
    }
    // A signal or a client that gave up while queued says nothing about the listener, so both
    // retry; other errors end the call.
    if (errno != EINTR && errno != ECONNABORTED) {
      return -1;
    }
  }
}

void TCPServerSocket::Close() {
  // The exchange hands the descriptor to one caller only, so a repeated Close, or the destructor
  // after Close, finds -1 and cannot close a number the system has since reused.
  const int fd = fd_.exchange(-1);
  if (fd < 0) {
    return;
  }
  // Wakes a thread blocked in accept.
  shutdown(fd, SHUT_RDWR);
  close(fd);
}

}  // namespace net
