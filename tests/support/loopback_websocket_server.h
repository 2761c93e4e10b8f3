#ifndef TESTS_SUPPORT_LOOPBACK_WEBSOCKET_SERVER_H_
#define TESTS_SUPPORT_LOOPBACK_WEBSOCKET_SERVER_H_

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vireo::test {

// A WebSocket echo server on 127.0.0.1 (an OS-chosen port), each
// connection on a thread of its own. It also plays a CONNECT proxy (the
// tunnel leads to itself; one to an "auth." host answers 407 until the
// request carries a Proxy-Authorization header), answers "/auth" with a 401
// until a request carries an Authorization header, and, in raw mode, echoes
// bytes with no handshake at all (a baseline for the same bytes).
class LoopbackWebSocketServer {
 public:
  enum class Mode { kWebSocket, kRaw };

  explicit LoopbackWebSocketServer(Mode mode = Mode::kWebSocket);
  LoopbackWebSocketServer(const LoopbackWebSocketServer&) = delete;
  LoopbackWebSocketServer& operator=(const LoopbackWebSocketServer&) = delete;
  // Stops listening and waits for every connection to end.
  ~LoopbackWebSocketServer();

  int port() const { return port_; }
  // Every request head read so far, CONNECT heads included, in order.
  std::vector<std::string> heads() const;

  // Appends one unmasked (server) or masked (client) frame.
  static void AppendFrame(int opcode,
                          bool fin,
                          const std::string& payload,
                          bool masked,
                          std::string* out);

 private:
  void Accept();
  void Serve(int fd);
  void ServeRaw(int fd);
  // The next request head on `fd` (with its "\r\n\r\n"); `*rest` keeps
  // what followed. Empty when the peer closed first.
  static std::string ReadHead(int fd, std::string* rest);
  void Record(const std::string& head);

  const Mode mode_;
  int listener_ = -1;
  int port_ = 0;
  std::thread acceptor_;
  mutable std::mutex lock_;
  std::vector<std::string> heads_;        // Guarded by `lock_`.
  std::vector<std::thread> connections_;  // Guarded by `lock_`.
  std::vector<int> fds_;                  // Guarded by `lock_`.
};

}  // namespace vireo::test

#endif  // TESTS_SUPPORT_LOOPBACK_WEBSOCKET_SERVER_H_
