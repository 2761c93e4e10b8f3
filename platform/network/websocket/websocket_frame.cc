/*
 * Encodes and decodes WebSocket frames and computes the handshake's key and its answer. Writing
 * puts the header, an optional mask and the payload at the end of a caller's string, while the
 * parser works the other way: bytes gather in one buffer, an offset marks how far frames have been
 * taken, and Next either returns a whole unmasked frame or leaves the offset alone. Masking is the
 * same XOR in both directions. The UTF-8 check keeps its state between calls, so a character may
 * be split across frames.
 */
#include "platform/network/websocket/websocket_frame.h"

#include <openssl/rand.h>
#include <openssl/sha.h>

#include <cstring>

#include "platform/base/base64.h"

namespace network {
namespace {

constexpr char kAcceptGuid[] = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";

bool IsKnownOpcode(uint8_t opcode) {
  switch (static_cast<WebSocketOpcode>(opcode)) {
    case WebSocketOpcode::kContinuation:
    case WebSocketOpcode::kText:
    case WebSocketOpcode::kBinary:
    case WebSocketOpcode::kClose:
    case WebSocketOpcode::kPing:
    case WebSocketOpcode::kPong:
      return true;
  }
  return false;
}

// XORs `data` with the mask from its first byte on, eight bytes at a time
// where it can.
void ApplyMask(const uint8_t mask[4], char* data, size_t size) {
  // The four mask bytes repeated twice. Both words are loaded with memcpy, so the XOR is right in
  // either byte order and `data` needs no alignment.
  uint8_t wide[8];
  for (size_t i = 0; i < 8; ++i) {
    wide[i] = mask[i % 4];
  }
  uint64_t word_mask;
  std::memcpy(&word_mask, wide, 8);
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    uint64_t word;
    std::memcpy(&word, data + i, 8);
    word ^= word_mask;
    std::memcpy(data + i, &word, 8);
  }
  // At most seven bytes are left. `i` is a multiple of 8 and so of 4, which keeps the mask in step
  // with the words before it.
  for (; i < size; ++i) {
    data[i] = static_cast<char>(data[i] ^ mask[i % 4]);
  }
}

}  // namespace

std::string ComputeWebSocketAccept(std::string_view key) {
  std::string input(key);
  input += kAcceptGuid;
  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(input.data()), input.size(),
       digest);
  return base::Base64Encode(
      std::string_view(reinterpret_cast<const char*>(digest), sizeof(digest)));
}

std::string GenerateWebSocketKey() {
  unsigned char nonce[16];
  RAND_bytes(nonce, sizeof(nonce));
  return base::Base64Encode(
      std::string_view(reinterpret_cast<const char*>(nonce), sizeof(nonce)));
}

void GenerateWebSocketMask(uint8_t mask[4]) {
  RAND_bytes(mask, 4);
}

void AppendWebSocketFrame(WebSocketOpcode opcode,
                          bool fin,
                          std::string_view payload,
                          const uint8_t* mask,
                          std::string* out) {
  out->push_back(
      static_cast<char>((fin ? 0x80 : 0) | static_cast<uint8_t>(opcode)));
  const uint8_t mask_bit = mask ? 0x80 : 0;
  const uint64_t size = payload.size();
  // The shortest length form is chosen: 125 fits the second byte, 300 becomes 126 followed by 0x01
  // 0x2C, and 65536 becomes 127 followed by eight bytes, high byte first.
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
  if (!mask) {
    out->append(payload);
    return;
  }
  out->append(reinterpret_cast<const char*>(mask), 4);
  // The payload is masked in place in `*out`, from this position on, so the caller's bytes stay as
  // they were.
  const size_t start = out->size();
  out->append(payload);
  ApplyMask(mask, out->data() + start, payload.size());
}

bool Utf8Validator::Feed(std::string_view bytes) {
  for (char c : bytes) {
    if (failed_) {
      return false;
    }
    const auto b = static_cast<uint8_t>(c);
    if (needed_ > 0) {
      // Only the first continuation byte can have a narrowed range. After it the bounds return to
      // 0x80 to 0xBF.
      failed_ = b < lower_ || b > upper_;
      --needed_;
      lower_ = 0x80;
      upper_ = 0xBF;
      continue;
    }
    if (b < 0x80) {
      continue;
    }
    // 0xC0 and 0xC1 could only begin overlong forms, so they fall through to failure, as does a
    // stray continuation byte.
    if (b >= 0xC2 && b <= 0xDF) {
      needed_ = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      needed_ = 2;
      // E0 80 fails because the second byte must be at least 0xA0, and ED A0, the start of a
      // surrogate, fails because it may be at most 0x9F.
      lower_ = b == 0xE0 ? 0xA0 : 0x80;
      upper_ = b == 0xED ? 0x9F : 0xBF;
    } else if (b >= 0xF0 && b <= 0xF4) {
      needed_ = 3;
      lower_ = b == 0xF0 ? 0x90 : 0x80;
      upper_ = b == 0xF4 ? 0x8F : 0xBF;
    } else {
      failed_ = true;
    }
  }
  return !failed_;
}

bool Utf8Validator::Finish() {
  // Read before the reset below, which clears both values for the next message.
  const bool whole = !failed_ && needed_ == 0;
  *this = Utf8Validator();
  return whole;
}

WebSocketFrameParser::WebSocketFrameParser(uint64_t max_payload)
    : max_payload_(max_payload) {}

std::optional<WebSocketFrameParser::Frame> WebSocketFrameParser::Next() {
  // An error stays: after a bad header the next frame's start is unknown.
  if (error_ != Error::kNone) {
    return std::nullopt;
  }
  const auto* data = reinterpret_cast<const uint8_t*>(buffer_.data()) + offset_;
  const size_t available = buffer_.size() - offset_;
  if (available < 2) {
    return std::nullopt;
  }
  const uint8_t opcode = data[0] & 0x0F;
  if ((data[0] & 0x70) != 0) {
    error_ = Error::kReservedBits;
    return std::nullopt;
  }
  if (!IsKnownOpcode(opcode)) {
    error_ = Error::kBadOpcode;
    return std::nullopt;
  }
  const bool fin = (data[0] & 0x80) != 0;
  const bool masked = (data[1] & 0x80) != 0;
  uint64_t size = data[1] & 0x7F;
  size_t header = 2;
  if (size == 126) {
    header = 4;
  } else if (size == 127) {
    header = 10;
  }
  if (available < header) {
    return std::nullopt;
  }
  if (size >= 126) {
    size = 0;
    for (size_t i = 2; i < header; ++i) {
      size = (size << 8) | data[i];
    }
  }
  const auto frame_opcode = static_cast<WebSocketOpcode>(opcode);
  // Checked on the decoded length, before the payload is waited for. Control frames may not be
  // fragmented or exceed 125 bytes.
  if (IsControlOpcode(frame_opcode) && (!fin || size > 125)) {
    error_ = Error::kBadControlFrame;
    return std::nullopt;
  }
  // Refused from the header alone, so an oversized payload is not gathered first.
  if (size > max_payload_) {
    error_ = Error::kTooBig;
    return std::nullopt;
  }
  const size_t mask_size = masked ? 4 : 0;
  // Subtracting from `available` after the first test avoids the overflow that adding a huge
  // `size` could cause.
  if (available < header + mask_size || available - header - mask_size < size) {
    return std::nullopt;
  }
  Frame frame;
  frame.fin = fin;
  frame.masked = masked;
  frame.opcode = frame_opcode;
  frame.payload.assign(reinterpret_cast<const char*>(data + header + mask_size),
                       size);
  if (masked) {
    ApplyMask(data + header, frame.payload.data(), frame.payload.size());
  }
  // For an unmasked five-byte text frame this moves on by 2 + 0 + 5 = 7 bytes.
  offset_ += header + mask_size + size;
  // Drop what was taken once it is most of the buffer.
  if (offset_ > 64 * 1024 && offset_ * 2 > buffer_.size()) {
    buffer_.erase(0, offset_);
    offset_ = 0;
  }
  return frame;
}

}  // namespace network
