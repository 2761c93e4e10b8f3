/*
 * Speaks the server side of SOCKS 5 on loopback, noting where each client asked to go and then
 * connecting it to one fixed local port instead. A single thread accepts a client, takes it
 * through greeting, request and relay, and only then accepts the next. The destructor runs on
 * another thread and ends blocked calls by shutting sockets down, so the client's descriptor and
 * the recorded destinations are shared under `lock_`.
 */
#include "tests/support/loopback_socks_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

namespace vireo::test {
namespace {

// Loops because `recv` may return fewer bytes than asked for. False means the peer closed or
// failed before `size` bytes came; a size of zero succeeds without reading.
bool ReadExactly(int socket, void* buffer, size_t size) {
  auto* bytes = static_cast<uint8_t*>(buffer);
  size_t done = 0;
  while (done < size) {
    const ssize_t got = recv(socket, bytes + done, size - done, 0);
    if (got <= 0) {
      return false;
    }
    done += static_cast<size_t>(got);
  }
  return true;
}

bool WriteAll(int socket, const void* buffer, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  size_t done = 0;
  while (done < size) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error return; otherwise SIGPIPE could
    // end the test process.
    const ssize_t put = send(socket, bytes + done, size - done, MSG_NOSIGNAL);
    if (put <= 0) {
      return false;
    }
    done += static_cast<size_t>(put);
  }
  return true;
}

int ConnectToLoopback(int port) {
  const int socket_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  if (connect(socket_fd, reinterpret_cast<sockaddr*>(&address),
              sizeof(address)) != 0) {
    close(socket_fd);
    return -1;
  }
  return socket_fd;
}

}  // namespace

LoopbackSocksProxy::LoopbackSocksProxy(int target_port)
    : target_port_(target_port) {
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  if (bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      listen(listener_, 8) != 0 ||
      getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) !=
          0) {
    close(listener_);
    listener_ = -1;
    return;
  }
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { Serve(); });
}

LoopbackSocksProxy::~LoopbackSocksProxy() {
  // Shutting the listener down wakes the thread blocked in `accept4`. It is closed only after the
  // join, so its number cannot be reused while `Serve` still holds it.
  if (listener_ >= 0) {
    shutdown(listener_, SHUT_RDWR);
  }
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (active_client_ >= 0) {
      shutdown(active_client_, SHUT_RDWR);
    }
  }
  if (thread_.joinable()) {
    thread_.join();
  }
  if (listener_ >= 0) {
    close(listener_);
  }
}

std::vector<std::string> LoopbackSocksProxy::destinations() const {
  std::lock_guard<std::mutex> hold(lock_);
  return destinations_;
}

void LoopbackSocksProxy::Serve() {
  while (true) {
    const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) {
      return;
    }
    {
      std::lock_guard<std::mutex> hold(lock_);
      active_client_ = client;
    }
    Relay(client);
    // The lock covers both the reset and the close, so the destructor cannot shut down a number
    // that was already closed and perhaps reused.
    std::lock_guard<std::mutex> hold(lock_);
    active_client_ = -1;
    close(client);
  }
}

bool LoopbackSocksProxy::Relay(int client) {
  // Greeting: version, methods; the answer picks "no authentication".
  uint8_t greeting[2];
  if (!ReadExactly(client, greeting, 2) || greeting[0] != 5) {
    return false;
  }
  // The method count is one byte, so 255 entries hold the longest list.
  uint8_t methods[255];
  if (!ReadExactly(client, methods, greeting[1]) ||
      !WriteAll(client, "\x05\x00", 2)) {
    return false;
  }
  // Request: version, CONNECT, reserved, address type.
  uint8_t request[4];
  if (!ReadExactly(client, request, 4) || request[1] != 1) {
    return false;
  }
  std::string name;
  // Type 3 is a name preceded by a one-byte length, type 1 a four-byte IPv4 address. Other types,
  // IPv6 among them, end the connection without a reply.
  if (request[3] == 3) {
    uint8_t size = 0;
    if (!ReadExactly(client, &size, 1)) {
      return false;
    }
    name.resize(size);
    if (!ReadExactly(client, name.data(), size)) {
      return false;
    }
  } else if (request[3] == 1) {
    uint8_t address[4];
    if (!ReadExactly(client, address, 4)) {
      return false;
    }
    char text[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, address, text, sizeof(text));
    name = text;
  } else {
    return false;
  }
  uint8_t port[2];
  if (!ReadExactly(client, port, 2)) {
    return false;
  }
  {
    std::lock_guard<std::mutex> hold(lock_);
    // The port arrives high byte first: bytes 1 and 187 give 256 + 187 = 443.
    destinations_.push_back(name + ":" +
                            std::to_string(port[0] << 8 | port[1]));
  }
  const int target = ConnectToLoopback(target_port_);
  if (target < 0) {
    return false;
  }
  const uint8_t granted[] = {5, 0, 0, 1, 0, 0, 0, 0, 0, 0};
  if (!WriteAll(client, granted, sizeof(granted))) {
    close(target);
    return false;
  }
  pollfd ends[2] = {{client, POLLIN, 0}, {target, POLLIN, 0}};
  char buffer[16384];
  bool open = true;
  while (open && poll(ends, 2, -1) > 0) {
    for (int i = 0; i < 2 && open; ++i) {
      if (!ends[i].revents) {
        continue;
      }
      const ssize_t got = recv(ends[i].fd, buffer, sizeof(buffer), 0);
      // `1 - i` is the opposite end. End of stream or an error on either side stops both
      // directions.
      open =
          got > 0 && WriteAll(ends[1 - i].fd, buffer, static_cast<size_t>(got));
    }
  }
  close(target);
  return true;
}

}  // namespace vireo::test
