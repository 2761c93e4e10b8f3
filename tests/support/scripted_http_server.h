#ifndef TESTS_SUPPORT_SCRIPTED_HTTP_SERVER_H_
#define TESTS_SUPPORT_SCRIPTED_HTTP_SERVER_H_

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct ssl_ctx_st;

namespace vireo::test {

// An HTTP/1.1 server on 127.0.0.1 (an OS-chosen port) for transfer tests:
// reads each request (its body by Content-Length or chunked) and sends what
// the handler answers, over as many kept-alive connections as come, each on
// a thread of its own.
class ScriptedHttpServer {
 public:
  struct Request {
    std::string method;
    // As sent: a path, or a whole URL when asked as a proxy.
    std::string target;
    std::string head;
    std::string body;
    bool chunked = false;
    // The connection's number, from 0, in the order they came.
    int connection = 0;
    // Whether the client showed a certificate (over TLS).
    bool client_certificate = false;
    // The header's value (first of that name, any case), "" for none.
    std::string Header(const std::string& name) const;
  };
  struct Response {
    // Sent as they are: the head and the start of the body.
    std::string bytes;
    // Then this many bytes of `PatternByte`.
    uint64_t pattern_bytes = 0;
    // Closes the connection afterwards.
    bool close = false;
  };
  using Handler = std::function<Response(const Request&)>;
  // Serving https: the server's certificate and key (PEM).
  struct Stream;
  struct Tls {
    std::string certificate_pem;
    std::string key_pem;
    // Asks each client for a certificate (and takes none as well).
    bool request_client_certificate = false;
    // The newest TLS version spoken (OpenSSL's TLS1_2_VERSION...); 0: any.
    int max_version = 0;
  };

  // Byte `i` of a pattern body.
  static char PatternByte(uint64_t i) {
    return static_cast<char>('a' + i % 23);
  }

  explicit ScriptedHttpServer(Handler handler);
  ScriptedHttpServer(Handler handler, const Tls& tls);
  ScriptedHttpServer(const ScriptedHttpServer&) = delete;
  ScriptedHttpServer& operator=(const ScriptedHttpServer&) = delete;
  // Closes every connection and waits for their threads.
  ~ScriptedHttpServer();

  int port() const { return port_; }
  // "http(s)://127.0.0.1:<port>" and `path`.
  std::string Url(const std::string& path) const;
  std::vector<Request> requests() const;
  // Runs on a server thread the first time a send has to wait for the
  // peer to read.
  void set_on_send_blocked(std::function<void()> on_blocked);
  // Runs on a server thread as each connection ends; `whole` says whether
  // the last response went out in full.
  void set_on_connection_closed(std::function<void(bool whole)> on_closed);
  // Bytes sent so far, over every connection.
  uint64_t bytes_sent() const { return bytes_sent_; }
  int connections() const { return connections_; }
  // TLS handshakes that failed (the client refused the certificate).
  int failed_handshakes() const { return failed_handshakes_; }

 private:
  void Listen();
  void Accept();
  void Serve(int connection, int number);
  bool SendAll(Stream& stream, const char* data, size_t size);

  const Handler handler_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<uint64_t> bytes_sent_{0};
  std::atomic<int> connections_{0};
  std::atomic<int> failed_handshakes_{0};
  // Null for plain http.
  ssl_ctx_st* tls_context_ = nullptr;
  mutable std::mutex lock_;
  // Guarded by `lock_`:
  std::vector<Request> requests_;
  std::vector<int> sockets_;
  std::function<void()> on_blocked_;
  std::function<void(bool)> on_closed_;
  bool blocked_reported_ = false;
  std::vector<std::thread> threads_;
  std::thread acceptor_;
};

}  // namespace vireo::test

#endif  // TESTS_SUPPORT_SCRIPTED_HTTP_SERVER_H_
