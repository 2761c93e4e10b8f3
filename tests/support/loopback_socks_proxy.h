#ifndef TESTS_SUPPORT_LOOPBACK_SOCKS_PROXY_H_
#define TESTS_SUPPORT_LOOPBACK_SOCKS_PROXY_H_

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vireo::test {

// A SOCKS 5 proxy on 127.0.0.1 (an OS-chosen port) without authentication
// that connects every request, whatever name or address it asks for, to
// one loopback port, and relays until either side closes. One connection
// at a time, on a thread of its own.
class LoopbackSocksProxy {
 public:
  explicit LoopbackSocksProxy(int target_port);
  LoopbackSocksProxy(const LoopbackSocksProxy&) = delete;
  LoopbackSocksProxy& operator=(const LoopbackSocksProxy&) = delete;
  ~LoopbackSocksProxy();

  int port() const { return port_; }
  // "name:port" of each request, in order.
  std::vector<std::string> destinations() const;

 private:
  void Serve();
  bool Relay(int client);

  const int target_port_;
  int listener_ = -1;
  int port_ = 0;
  mutable std::mutex lock_;
  // Guarded by `lock_`:
  std::vector<std::string> destinations_;
  int active_client_ = -1;  // Shut down on destruction to end a relay.
  std::thread thread_;
};

}  // namespace vireo::test

#endif  // TESTS_SUPPORT_LOOPBACK_SOCKS_PROXY_H_
