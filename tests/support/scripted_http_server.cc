/*
 * Runs a small blocking HTTP server on the loopback interface, with one accepting thread and one
 * thread per connection. `Accept` numbers a connection and hands it to `Serve`, which parses a
 * request, records it, calls the handler and sends the answer through `SendAll`, repeating until
 * the peer, the response or the destructor ends it. Connection threads share the request list,
 * socket list and callbacks under `lock_`, while the counters are atomic. The handler and
 * callbacks run without that lock, so they may call back into the server. The handler can run on
 * several threads at once.
 */
#include "tests/support/scripted_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <utility>

namespace vireo::test {

// One connection, in clear text or over TLS.
struct ScriptedHttpServer::Stream {
  int fd = -1;
  // Null for plain http, and also after a failed handshake.
  SSL* ssl = nullptr;

  // Both branches give a positive byte count, or zero or less at close or failure, so the readers
  // only test for `got <= 0`.
  ssize_t Recv(char* buffer, size_t size) {
    if (ssl) {
      return SSL_read(ssl, buffer, static_cast<int>(size));
    }
    return recv(fd, buffer, size, 0);
  }
};

namespace {

using Stream = ScriptedHttpServer::Stream;

// Reads until `buffer` holds `needle`; false when the peer closes first.
bool ReadUntil(Stream& socket, std::string* buffer, const char* needle) {
  char chunk[8192];
  // Searching before reading lets bytes left over from the previous request be used without
  // waiting on the socket. The buffer may end up holding more than the needle.
  while (buffer->find(needle) == std::string::npos) {
    const ssize_t got = socket.Recv(chunk, sizeof(chunk));
    if (got <= 0) {
      return false;
    }
    buffer->append(chunk, static_cast<size_t>(got));
  }
  return true;
}

bool ReadBytes(Stream& socket, std::string* buffer, size_t wanted) {
  char chunk[8192];
  // `wanted` counts from the start of the buffer, including what is already there; the caller
  // erases what it consumes.
  while (buffer->size() < wanted) {
    const ssize_t got = socket.Recv(chunk, sizeof(chunk));
    if (got <= 0) {
      return false;
    }
    buffer->append(chunk, static_cast<size_t>(got));
  }
  return true;
}

// Decodes a chunked body from `buffer` (reading more as needed); what
// follows it stays in `buffer`.
bool ReadChunked(Stream& socket, std::string* buffer, std::string* body) {
  while (true) {
    if (!ReadUntil(socket, buffer, "\r\n")) {
      return false;
    }
    const size_t line_end = buffer->find("\r\n");
    // For "5\r\nhello\r\n0\r\n\r\n" the size is 5, 7 bytes are awaited, 5 are kept and 7 erased;
    // the next size, 0, ends the body. Parsing stops at the first character that is not a hex
    // digit, so a chunk extension is ignored.
    const size_t size = std::strtoul(buffer->c_str(), nullptr, 16);
    buffer->erase(0, line_end + 2);
    if (size == 0) {
      // No trailers: the blank line.
      if (!ReadBytes(socket, buffer, 2)) {
        return false;
      }
      buffer->erase(0, 2);
      return true;
    }
    if (!ReadBytes(socket, buffer, size + 2)) {
      return false;
    }
    body->append(*buffer, 0, size);
    buffer->erase(0, size + 2);
  }
}

}  // namespace

std::string ScriptedHttpServer::Request::Header(const std::string& name) const {
  // Starting at the first line break skips the request line; the blank line, where `end == start`,
  // ends the search.
  size_t at = head.find("\r\n");
  while (at != std::string::npos) {
    const size_t start = at + 2;
    const size_t end = head.find("\r\n", start);
    if (end == std::string::npos || end == start) {
      break;
    }
    const std::string line = head.substr(start, end - start);
    const size_t colon = line.find(':');
    // Comparing the colon's position with the name's length keeps "Content" from matching
    // "Content-Length".
    if (colon == name.size() &&
        strncasecmp(line.c_str(), name.c_str(), name.size()) == 0) {
      size_t value = colon + 1;
      while (value < line.size() && line[value] == ' ') {
        ++value;
      }
      return line.substr(value);
    }
    at = end;
  }
  return std::string();
}

ScriptedHttpServer::ScriptedHttpServer(Handler handler)
    : handler_(std::move(handler)) {
  Listen();
}

ScriptedHttpServer::ScriptedHttpServer(Handler handler, const Tls& tls)
    : handler_(std::move(handler)) {
  SSL_CTX* context = SSL_CTX_new(TLS_server_method());
  BIO* certificate_bio = BIO_new_mem_buf(
      tls.certificate_pem.data(), static_cast<int>(tls.certificate_pem.size()));
  X509* certificate =
      PEM_read_bio_X509(certificate_bio, nullptr, nullptr, nullptr);
  BIO_free(certificate_bio);
  BIO* key_bio =
      BIO_new_mem_buf(tls.key_pem.data(), static_cast<int>(tls.key_pem.size()));
  EVP_PKEY* key = PEM_read_bio_PrivateKey(key_bio, nullptr, nullptr, nullptr);
  BIO_free(key_bio);
  if (context && certificate && key &&
      SSL_CTX_use_certificate(context, certificate) == 1 &&
      SSL_CTX_use_PrivateKey(context, key) == 1) {
    if (tls.request_client_certificate) {
      // Returning 1 accepts whatever certificate the client shows, self-signed ones included.
      // `SSL_VERIFY_PEER` alone does not fail a client that shows none.
      SSL_CTX_set_verify(context, SSL_VERIFY_PEER,
                         [](int, X509_STORE_CTX*) { return 1; });
    }
    if (tls.max_version) {
      SSL_CTX_set_max_proto_version(context, tls.max_version);
    }
    // Set before `Listen`, because the connection threads started from there read it without a
    // lock.
    tls_context_ = context;
  } else if (context) {
    SSL_CTX_free(context);
  }
  // The context holds its own references by now, so these are released on success and failure
  // alike; both calls accept null.
  X509_free(certificate);
  EVP_PKEY_free(key);
  Listen();
}

void ScriptedHttpServer::Listen() {
  // A client that goes mid-write must not end the test process.
  signal(SIGPIPE, SIG_IGN);
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  // The port in `address` is zero, which lets the system choose one; `getsockname` then reads it
  // back. On failure `port_` stays 0 and no thread starts.
  if (bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      listen(listener_, 64) != 0 ||
      getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) !=
          0) {
    close(listener_);
    listener_ = -1;
    return;
  }
  port_ = ntohs(address.sin_port);
  acceptor_ = std::thread([this] { Accept(); });
}

ScriptedHttpServer::~ScriptedHttpServer() {
  // The order matters: shutting down the listener wakes `accept4`, and once the acceptor is joined
  // no connection can be added to the lists below.
  stopping_ = true;
  if (listener_ >= 0) {
    shutdown(listener_, SHUT_RDWR);
  }
  if (acceptor_.joinable()) {
    acceptor_.join();
  }
  std::vector<std::thread> threads;
  {
    std::lock_guard<std::mutex> hold(lock_);
    for (int socket : sockets_) {
      if (socket >= 0) {
        shutdown(socket, SHUT_RDWR);
      }
    }
    // Joined outside the lock, since `Serve` takes `lock_` before it ends. Shutting the sockets
    // down first wakes threads blocked in a read or a poll, but a handler still has to return by
    // itself.
    threads.swap(threads_);
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  if (listener_ >= 0) {
    close(listener_);
  }
  if (tls_context_) {
    SSL_CTX_free(tls_context_);
  }
}

std::string ScriptedHttpServer::Url(const std::string& path) const {
  return std::string(tls_context_ ? "https" : "http") +
         "://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<ScriptedHttpServer::Request> ScriptedHttpServer::requests() const {
  // Returns a copy, as connection threads may append meanwhile.
  std::lock_guard<std::mutex> hold(lock_);
  return requests_;
}

void ScriptedHttpServer::set_on_send_blocked(std::function<void()> on_blocked) {
  std::lock_guard<std::mutex> hold(lock_);
  on_blocked_ = std::move(on_blocked);
}

void ScriptedHttpServer::set_on_connection_closed(
    std::function<void(bool whole)> on_closed) {
  std::lock_guard<std::mutex> hold(lock_);
  on_closed_ = std::move(on_closed);
}

void ScriptedHttpServer::Accept() {
  while (!stopping_) {
    const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) {
      return;
    }
    std::lock_guard<std::mutex> hold(lock_);
    sockets_.push_back(connection);
    const int number = connections_++;
    threads_.emplace_back(
        [this, connection, number] { Serve(connection, number); });
  }
}

bool ScriptedHttpServer::SendAll(Stream& stream,
                                 const char* data,
                                 size_t size) {
  const int connection = stream.fd;
  size_t sent = 0;
  if (stream.ssl) {
    while (sent < size) {
      // Blocks until the peer reads, so the send-blocked callback is not used over TLS. Pieces of
      // at most 1048576 bytes keep the length within an `int`.
      const int put =
          SSL_write(stream.ssl, data + sent,
                    static_cast<int>(std::min<size_t>(size - sent, 1 << 20)));
      if (put <= 0) {
        return false;
      }
      sent += static_cast<size_t>(put);
      bytes_sent_ += static_cast<uint64_t>(put);
    }
    return true;
  }
  while (sent < size) {
    // `MSG_DONTWAIT` makes a full socket buffer show up as `EAGAIN` instead of a silent wait,
    // which is what triggers the callback.
    const ssize_t put =
        send(connection, data + sent, size - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (put > 0) {
      sent += static_cast<size_t>(put);
      bytes_sent_ += static_cast<uint64_t>(put);
      continue;
    }
    if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      std::function<void()> on_blocked;
      {
        std::lock_guard<std::mutex> hold(lock_);
        // Reported once per server, not per connection; a block that occurs before a callback is
        // set does not use up the report.
        if (!blocked_reported_ && on_blocked_) {
          blocked_reported_ = true;
          on_blocked = on_blocked_;
        }
      }
      if (on_blocked) {
        on_blocked();
      }
      pollfd wait{connection, POLLOUT, 0};
      // Waits without a time limit: it ends when the peer reads or goes away, or when the
      // destructor shuts the socket down.
      if (poll(&wait, 1, -1) < 0 || (wait.revents & (POLLERR | POLLHUP))) {
        return false;
      }
      continue;
    }
    return false;
  }
  return true;
}

void ScriptedHttpServer::Serve(int connection, int number) {
  Stream stream;
  stream.fd = connection;
  if (tls_context_) {
    stream.ssl = SSL_new(tls_context_);
    SSL_set_fd(stream.ssl, connection);
    if (SSL_accept(stream.ssl) != 1) {
      ++failed_handshakes_;
      SSL_free(stream.ssl);
      stream.ssl = nullptr;
    }
  }
  std::string buffer;
  // False only while a response is going out, so a peer that leaves between requests, or before
  // sending one, is reported as whole.
  bool whole = true;
  // The second condition skips the loop after a failed handshake and goes straight to the cleanup.
  while (!stopping_ && !(tls_context_ && !stream.ssl)) {
    if (!ReadUntil(stream, &buffer, "\r\n\r\n")) {
      break;
    }
    Request request;
    request.connection = number;
    request.client_certificate =
        stream.ssl && SSL_get0_peer_certificate(stream.ssl) != nullptr;
    const size_t head_end = buffer.find("\r\n\r\n") + 4;
    request.head = buffer.substr(0, head_end);
    buffer.erase(0, head_end);
    // In "GET /a HTTP/1.1" the spaces are at 3 and 6, so the target is the 2 characters from
    // position 4.
    const size_t space = request.head.find(' ');
    const size_t second = request.head.find(' ', space + 1);
    request.method = request.head.substr(0, space);
    request.target = request.head.substr(space + 1, second - space - 1);
    const std::string length = request.Header("Content-Length");
    // Chunked coding wins over a Content-Length; with neither header the body stays empty.
    if (strcasecmp(request.Header("Transfer-Encoding").c_str(), "chunked") ==
        0) {
      request.chunked = true;
      if (!ReadChunked(stream, &buffer, &request.body)) {
        break;
      }
    } else if (!length.empty()) {
      const size_t size = std::strtoul(length.c_str(), nullptr, 10);
      if (!ReadBytes(stream, &buffer, size)) {
        break;
      }
      request.body = buffer.substr(0, size);
      buffer.erase(0, size);
    }
    {
      std::lock_guard<std::mutex> hold(lock_);
      // Recorded before the handler runs, so `requests()` already includes this one there. A
      // request cut off before its end is not recorded.
      requests_.push_back(request);
    }
    const Response response = handler_(request);
    whole = false;
    if (!SendAll(stream, response.bytes.data(), response.bytes.size())) {
      break;
    }
    char pattern[16384];
    bool sent_all = true;
    for (uint64_t sent = 0; sent_all && sent < response.pattern_bytes;) {
      const size_t size = static_cast<size_t>(
          std::min<uint64_t>(sizeof(pattern), response.pattern_bytes - sent));
      for (size_t i = 0; i < size; ++i) {
        // The index runs on across pieces: the second one starts at 16384, which is 8 modulo 23,
        // hence with 'i'.
        pattern[i] = PatternByte(sent + i);
      }
      sent_all = SendAll(stream, pattern, size);
      sent += size;
    }
    if (!sent_all) {
      break;
    }
    whole = true;
    if (response.close) {
      break;
    }
  }
  if (stream.ssl) {
    // Done while the socket is still open for writing, since it sends the TLS closing alert.
    SSL_shutdown(stream.ssl);
    SSL_free(stream.ssl);
  }
  shutdown(connection, SHUT_RDWR);
  std::function<void(bool)> on_closed;
  {
    std::lock_guard<std::mutex> hold(lock_);
    on_closed = on_closed_;
  }
  if (on_closed) {
    on_closed(whole);
  }
  std::lock_guard<std::mutex> hold(lock_);
  // Closed and cleared under one lock: the system may reuse the number at once, and the destructor
  // must not shut down a newer socket through a stale entry.
  close(connection);
  for (int& socket : sockets_) {
    if (socket == connection) {
      socket = -1;
    }
  }
}

}  // namespace vireo::test
