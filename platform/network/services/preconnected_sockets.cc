/*
 * Opens TCP connections on a pool thread and keeps their descriptors by host and port until taken
 * or closed. Open posts the blocking connects, and its reply, Keep, stores the results back on the
 * calling thread, so the map needs no lock. A generation number ties the two together: CloseAll
 * raises it, and Keep closes sockets begun under an older one.
 */
#include "platform/network/services/preconnected_sockets.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstring>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/task/thread_pool.h"

namespace network {
namespace {

// A connection that has not opened by then is given up.
constexpr int kConnectTimeoutSeconds = 10;

int ConnectTo(const net::IPEndPoint& endpoint) {
  sockaddr_storage storage = {};
  socklen_t length = 0;
  const std::vector<uint8_t>& bytes = endpoint.address.bytes();
  if (endpoint.address.IsIPv6()) {
    auto* address = reinterpret_cast<sockaddr_in6*>(&storage);
    address->sin6_family = AF_INET6;
    address->sin6_port = htons(endpoint.port);
    std::memcpy(&address->sin6_addr, bytes.data(), 16);
    length = sizeof(sockaddr_in6);
  } else {
    auto* address = reinterpret_cast<sockaddr_in*>(&storage);
    address->sin_family = AF_INET;
    address->sin_port = htons(endpoint.port);
    std::memcpy(&address->sin_addr, bytes.data(), 4);
    length = sizeof(sockaddr_in);
  }
  const int fd = socket(storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    return -1;
  }
  // On Linux the send timeout also bounds a blocking connect, which could otherwise wait far
  // longer.
  timeval timeout = {kConnectTimeoutSeconds, 0};
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
  if (connect(fd, reinterpret_cast<sockaddr*>(&storage), length) != 0) {
    close(fd);
    return -1;
  }
  // Zero means no timeout, so the connect limit does not carry over to later sends.
  timeout = {0, 0};
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
  return fd;
}

}  // namespace

PreconnectedSockets::PreconnectedSockets() = default;

PreconnectedSockets::~PreconnectedSockets() {
  CloseAll();
}

void PreconnectedSockets::Open(const std::string& host_and_port,
                               const net::IPEndPoint& endpoint,
                               int count) {
  base::ThreadPool::PostTaskAndReplyWithResult(
      FROM_HERE,
      base::BindOnce(
          [](net::IPEndPoint endpoint, int count) {
            std::vector<int> sockets;
            // Attempts run one after another and failures are skipped, so fewer than count may
            // come back. Three unanswered attempts can take 3 x 10 = 30 seconds before the reply
            // runs.
            for (int i = 0; i < count; ++i) {
              const int fd = ConnectTo(endpoint);
              if (fd >= 0) {
                sockets.push_back(fd);
              }
            }
            return sockets;
          },
          endpoint, count),
      base::BindOnce(&PreconnectedSockets::Keep, weak_factory_.GetWeakPtr(),
                     host_and_port, generation_));
}

void PreconnectedSockets::Keep(const std::string& host_and_port,
                               uint64_t generation,
                               std::vector<int> sockets) {
  for (int fd : sockets) {
    // Opened at generation 0, then CloseAll raises it to 1: these sockets arrive with 0 and are
    // closed.
    if (generation == generation_) {
      sockets_[host_and_port].push_back(fd);
    } else {
      close(fd);
    }
  }
}

int PreconnectedSockets::Take(const std::string& host_and_port) {
  auto it = sockets_.find(host_and_port);
  if (it == sockets_.end()) {
    return -1;
  }
  // A deque in the map is never empty, as Keep adds a key only with a socket and Take erases it
  // with the last, so front() is valid.
  const int fd = it->second.front();
  it->second.pop_front();
  if (it->second.empty()) {
    sockets_.erase(it);
  }
  return fd;
}

void PreconnectedSockets::CloseAll() {
  ++generation_;
  for (auto& [key, fds] : sockets_) {
    for (int fd : fds) {
      close(fd);
    }
  }
  sockets_.clear();
}

}  // namespace network
