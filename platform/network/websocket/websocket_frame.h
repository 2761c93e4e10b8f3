#ifndef PLATFORM_NETWORK_WEBSOCKET_WEBSOCKET_FRAME_H_
#define PLATFORM_NETWORK_WEBSOCKET_WEBSOCKET_FRAME_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace network {

// The frame opcodes of the WebSocket protocol.
enum class WebSocketOpcode : uint8_t {
  kContinuation = 0x0,
  kText = 0x1,
  kBinary = 0x2,
  kClose = 0x8,
  kPing = 0x9,
  kPong = 0xA,
};

inline bool IsControlOpcode(WebSocketOpcode opcode) {
  return (static_cast<uint8_t>(opcode) & 0x8) != 0;
}

// The value of Sec-WebSocket-Accept that answers `key`.
std::string ComputeWebSocketAccept(std::string_view key);
// A fresh Sec-WebSocket-Key: 16 random bytes in base64.
std::string GenerateWebSocketKey();

// Appends one frame to `*out`; a client's frames are masked with `mask`
// (four bytes), a server's are not (null).
void AppendWebSocketFrame(WebSocketOpcode opcode,
                          bool fin,
                          std::string_view payload,
                          const uint8_t* mask,
                          std::string* out);
// A fresh masking key for one frame.
void GenerateWebSocketMask(uint8_t mask[4]);

// Checks that a text message is UTF-8 as its frames arrive: no overlong
// forms, no surrogates, nothing past U+10FFFF.
class Utf8Validator {
 public:
  // False from the first byte that cannot be UTF-8 on.
  bool Feed(std::string_view bytes);
  // Whether the message ends between characters; starts the next message.
  bool Finish();

 private:
  int needed_ = 0;
  uint8_t lower_ = 0x80;
  uint8_t upper_ = 0xBF;
  bool failed_ = false;
};

// Splits a byte stream into frames. Feed it bytes as they come and take
// frames while it has them. Lives on one sequence.
class WebSocketFrameParser {
 public:
  struct Frame {
    bool fin = false;
    // Whether the sender masked it (a client must, a server must not).
    bool masked = false;
    WebSocketOpcode opcode = WebSocketOpcode::kContinuation;
    // Unmasked.
    std::string payload;
  };
  enum class Error {
    kNone,
    kReservedBits,
    kBadOpcode,
    kBadControlFrame,
    kTooBig,
  };

  // `max_payload`: a longer frame is a protocol error.
  explicit WebSocketFrameParser(uint64_t max_payload);

  void Append(std::string_view bytes) { buffer_.append(bytes); }
  // The next whole frame, or none when more bytes are needed or an error
  // was found (`error()` says which; the stream is then unusable).
  std::optional<Frame> Next();
  Error error() const { return error_; }
  // Bytes fed but not yet taken as frames.
  size_t buffered() const { return buffer_.size() - offset_; }

 private:
  uint64_t max_payload_;
  std::string buffer_;
  size_t offset_ = 0;
  Error error_ = Error::kNone;
};

}  // namespace network

#endif  // PLATFORM_NETWORK_WEBSOCKET_WEBSOCKET_FRAME_H_
