#ifndef TESTS_SUPPORT_LOOPBACK_HTTP_SERVER_H_
#define TESTS_SUPPORT_LOOPBACK_HTTP_SERVER_H_

#include <string>
#include <thread>

namespace vireo::test {

// Answers one connection on 127.0.0.1 with a fixed response, on a thread
// of its own, and keeps the request head it read.
class LoopbackHttpServer {
 public:
  explicit LoopbackHttpServer(std::string response);
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;
  // Waits for the connection to be served.
  ~LoopbackHttpServer();

  // "http://127.0.0.1:<port>" and `path`.
  std::string Url(const std::string& path) const;
  // Valid once the response was sent.
  const std::string& request() const { return request_; }

 private:
  void Serve();

  const std::string response_;
  int listener_ = -1;
  int port_ = 0;
  std::string request_;
  std::thread thread_;
};

}  // namespace vireo::test

#endif  // TESTS_SUPPORT_LOOPBACK_HTTP_SERVER_H_
