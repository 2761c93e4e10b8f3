/*
 * Answers a single loopback HTTP request with fixed bytes so that a test can see what its client
 * sent. The constructor binds an OS-chosen port and starts a thread running `Serve`, which reads
 * up to the blank line, writes the response and closes. `request_` has no lock, so a test reads it
 * only after the exchange is over.
 */
#include "tests/support/loopback_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <utility>

namespace vireo::test {

LoopbackHttpServer::LoopbackHttpServer(std::string response)
    : response_(std::move(response)) {
  listener_ = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  if (bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      listen(listener_, 1) != 0 ||
      getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) !=
          0) {
    close(listener_);
    listener_ = -1;
    return;
  }
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { Serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
  // The join waits on `accept`, so a server that started needs one client to connect before it is
  // destroyed.
  if (thread_.joinable()) {
    thread_.join();
  }
  if (listener_ >= 0) {
    close(listener_);
  }
}

std::string LoopbackHttpServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void LoopbackHttpServer::Serve() {
  int connection = accept(listener_, nullptr, nullptr);
  if (connection < 0) {
    return;
  }
  char buffer[4096];
  while (request_.find("\r\n\r\n") == std::string::npos) {
    ssize_t got = read(connection, buffer, sizeof(buffer));
    // End of stream or an error stops the reading, but the response is still sent.
    if (got <= 0) {
      break;
    }
    request_.append(buffer, static_cast<size_t>(got));
  }
  size_t sent = 0;
  while (sent < response_.size()) {
    ssize_t put =
        write(connection, response_.data() + sent, response_.size() - sent);
    if (put <= 0) {
      break;
    }
    sent += static_cast<size_t>(put);
  }
  close(connection);
}

}  // namespace vireo::test
