/*
 * Serves WebSocket echo connections on loopback, with enough proxy and authentication behaviour to
 * exercise a client's handshake paths. The accepting thread gives each socket a thread that either
 * echoes raw bytes or goes through `Serve`: an optional CONNECT head, the upgrade head, then the
 * frame loop. Request heads, sockets and threads are shared under `lock_`. Connection threads only
 * shut their sockets down, and the destructor closes them after every thread has been joined.
 */
#include "tests/support/loopback_websocket_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/evp.h>
#include <openssl/sha.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace vireo::test {
namespace {

bool SendAll(int fd, const std::string& bytes) {
  size_t offset = 0;
  while (offset < bytes.size()) {
    ssize_t sent =
        send(fd, bytes.data() + offset, bytes.size() - offset, MSG_NOSIGNAL);
    if (sent <= 0) {
      return false;
    }
    offset += static_cast<size_t>(sent);
  }
  return true;
}

// Computes the handshake's accept value: the base64 of the SHA-1 of the client's key followed by
// the protocol's fixed GUID. The 20-byte digest encodes to 28 characters plus a terminating NUL,
// which fits in `encoded`.
std::string AcceptOf(const std::string& key) {
  const std::string input = key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(input.data()), input.size(),
       digest);
  unsigned char encoded[64];
  const int size = EVP_EncodeBlock(encoded, digest, sizeof(digest));
  return std::string(reinterpret_cast<char*>(encoded), size);
}

// Matches the name without regard to case and returns the value in its original case. A missing
// header and one with an empty value both give an empty string.
std::string HeaderValue(const std::string& head, const std::string& name) {
  std::string lower_head = head;
  for (char& c : lower_head) {
    c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  }
  // The leading line break anchors the match to the start of a header line, so "Authorization"
  // does not match inside "Proxy-Authorization".
  std::string lower_name = "\r\n" + name + ":";
  for (char& c : lower_name) {
    c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  }
  const size_t at = lower_head.find(lower_name);
  if (at == std::string::npos) {
    return std::string();
  }
  size_t start = at + lower_name.size();
  while (start < head.size() && head[start] == ' ') {
    ++start;
  }
  return head.substr(start, head.find("\r\n", start) - start);
}

}  // namespace

LoopbackWebSocketServer::LoopbackWebSocketServer(Mode mode) : mode_(mode) {
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
  listen(listener_, 16);
  socklen_t size = sizeof(address);
  getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
  port_ = ntohs(address.sin_port);
  acceptor_ = std::thread(&LoopbackWebSocketServer::Accept, this);
}

LoopbackWebSocketServer::~LoopbackWebSocketServer() {
  // Wakes `accept4`. Joining the acceptor first means that no socket or thread is added while the
  // lists below are being emptied.
  shutdown(listener_, SHUT_RDWR);
  acceptor_.join();
  close(listener_);
  std::vector<std::thread> connections;
  {
    std::lock_guard<std::mutex> hold(lock_);
    for (int fd : fds_) {
      shutdown(fd, SHUT_RDWR);
    }
    // The threads are moved out so that the joins run without the lock; a connection thread may
    // need it in `Record` before it can finish.
    connections.swap(connections_);
  }
  for (std::thread& connection : connections) {
    connection.join();
  }
  // Connections only shut their sockets down, so no number is reused
  // while another thread may still use it.
  for (int fd : fds_) {
    close(fd);
  }
}

std::vector<std::string> LoopbackWebSocketServer::heads() const {
  std::lock_guard<std::mutex> hold(lock_);
  return heads_;
}

void LoopbackWebSocketServer::Record(const std::string& head) {
  std::lock_guard<std::mutex> hold(lock_);
  heads_.push_back(head);
}

void LoopbackWebSocketServer::Accept() {
  for (;;) {
    const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      return;
    }
    const int one = 1;
    // Sends small frames at once instead of letting Nagle's algorithm hold them back, which would
    // distort round-trip times.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    // The socket and its thread are added under one hold of the lock, so the destructor finds both
    // or neither.
    std::lock_guard<std::mutex> hold(lock_);
    fds_.push_back(fd);
    connections_.emplace_back(mode_ == Mode::kRaw
                                  ? &LoopbackWebSocketServer::ServeRaw
                                  : &LoopbackWebSocketServer::Serve,
                              this, fd);
  }
}

void LoopbackWebSocketServer::ServeRaw(int fd) {
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t size = recv(fd, buffer, sizeof(buffer), 0);
    if (size <= 0 || !SendAll(fd, std::string(buffer, size))) {
      break;
    }
  }
  shutdown(fd, SHUT_RDWR);
}

// static
std::string LoopbackWebSocketServer::ReadHead(int fd, std::string* rest) {
  // Starts from the bytes left over by the previous call, since a client may send its next head,
  // or its first frames, in the same segment. Those bytes may already hold a full head, so the
  // search comes before `recv`.
  std::string bytes = std::move(*rest);
  rest->clear();
  char buffer[4096];
  for (;;) {
    const size_t end = bytes.find("\r\n\r\n");
    if (end != std::string::npos) {
      *rest = bytes.substr(end + 4);
      return bytes.substr(0, end + 4);
    }
    const ssize_t size = recv(fd, buffer, sizeof(buffer), 0);
    if (size <= 0) {
      return std::string();
    }
    bytes.append(buffer, size);
  }
}

void LoopbackWebSocketServer::Serve(int fd) {
  std::string rest;
  std::string head = ReadHead(fd, &rest);
  if (head.rfind("CONNECT ", 0) == 0) {
    Record(head);
    if (head.rfind("CONNECT auth.", 0) == 0 &&
        HeaderValue(head, "Proxy-Authorization").empty()) {
      SendAll(fd,
              "HTTP/1.1 407 Proxy Authentication Required\r\n"
              "Proxy-Authenticate: Basic realm=\"tunnel\"\r\n"
              "Content-Length: 0\r\n\r\n");
      shutdown(fd, SHUT_RDWR);
      return;
    }
    SendAll(fd, "HTTP/1.1 200 Connection established\r\n\r\n");
    // The tunnel leads back here, so the next head on the same socket is the upgrade request
    // itself.
    head = ReadHead(fd, &rest);
  }
  if (head.empty()) {
    shutdown(fd, SHUT_RDWR);
    return;
  }
  Record(head);
  // This is a prefix test, so "/auth" followed by more path or a query also asks for credentials.
  const bool auth_path = head.rfind("GET /auth", 0) == 0;
  if (auth_path && HeaderValue(head, "Authorization").empty()) {
    SendAll(fd,
            "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic "
            "realm=\"loopback\"\r\nContent-Length: 0\r\n\r\n");
    shutdown(fd, SHUT_RDWR);
    return;
  }
  SendAll(fd,
          "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n"
          "Connection: Upgrade\r\nSec-WebSocket-Accept: " +
              AcceptOf(HeaderValue(head, "Sec-WebSocket-Key")) +
              "\r\nX-Loopback: 1\r\n\r\n");
  // Echo frames, unmasked, until a close, which is echoed too.
  std::string bytes = std::move(rest);
  char buffer[64 * 1024];
  for (;;) {
    while (bytes.size() >= 2) {
      const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
      uint64_t size = data[1] & 0x7F;
      size_t header = 2;
      if (size == 126) {
        header = 4;
      } else if (size == 127) {
        header = 10;
      }
      // Client frames carry a four-byte mask after the length. Waiting for the whole header keeps
      // the length and mask reads below inside `bytes`.
      if (bytes.size() < header + 4) {
        break;
      }
      if (header > 2) {
        // The extended length is big-endian. For 300 bytes the short field is 126 and the next two
        // bytes are 1 and 44, giving 1 * 256 + 44.
        size = 0;
        for (size_t i = 2; i < header; ++i) {
          size = (size << 8) | data[i];
        }
      }
      // An incomplete frame stays in `bytes` until a later `recv` supplies the rest.
      if (bytes.size() < header + 4 + size) {
        break;
      }
      std::string payload = bytes.substr(header + 4, size);
      for (size_t i = 0; i < payload.size(); ++i) {
        payload[i] = static_cast<char>(payload[i] ^ data[header + i % 4]);
      }
      // Both fields are taken before the erase, which invalidates `data`.
      const int opcode = data[0] & 0x0F;
      const bool fin = (data[0] & 0x80) != 0;
      bytes.erase(0, header + 4 + size);
      std::string out;
      // Keeping the opcode and the final flag returns a fragmented message as the same fragments,
      // and a ping as a ping rather than a pong.
      AppendFrame(opcode, fin, payload, /*masked=*/false, &out);
      if (!SendAll(fd, out) || opcode == 0x8) {
        shutdown(fd, SHUT_RDWR);
        return;
      }
    }
    const ssize_t size = recv(fd, buffer, sizeof(buffer), 0);
    if (size <= 0) {
      break;
    }
    bytes.append(buffer, size);
  }
  shutdown(fd, SHUT_RDWR);
}

// static
void LoopbackWebSocketServer::AppendFrame(int opcode,
                                          bool fin,
                                          const std::string& payload,
                                          bool masked,
                                          std::string* out) {
  // A final text frame, opcode 1, starts with 0x81; the same frame without the final flag starts
  // with 0x01.
  out->push_back(static_cast<char>((fin ? 0x80 : 0) | opcode));
  const char mask_bit = masked ? static_cast<char>(0x80) : 0;
  const uint64_t size = payload.size();
  // Picks the shortest length form: up to 125 in the byte itself, up to 65535 in two more bytes,
  // and anything larger in eight. A masked payload of 5 bytes gives 0x85.
  if (size < 126) {
    out->push_back(static_cast<char>(mask_bit | size));
  } else if (size <= 0xFFFF) {
    out->push_back(static_cast<char>(mask_bit | 126));
    out->push_back(static_cast<char>(size >> 8));
    out->push_back(static_cast<char>(size & 0xFF));
  } else {
    out->push_back(static_cast<char>(mask_bit | 127));
    for (int shift = 56; shift >= 0; shift -= 8) {
      out->push_back(static_cast<char>((size >> shift) & 0xFF));
    }
  }
  if (!masked) {
    out->append(payload);
    return;
  }
  // The fixed mask gives identical bytes for identical input. It repeats every four bytes, so
  // payload byte 5 uses `mask[1]`.
  const char mask[4] = {0x12, 0x34, 0x56, 0x78};
  out->append(mask, 4);
  for (size_t i = 0; i < payload.size(); ++i) {
    out->push_back(static_cast<char>(payload[i] ^ mask[i % 4]));
  }
}

}  // namespace vireo::test
