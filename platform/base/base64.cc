/*
 * Converts between bytes and Base64 text, leaving the block work to OpenSSL. Decoding first brings
 * forgiving input into padded form, then checks the text, and only then calls OpenSSL. Both
 * directions correct the length afterwards, because the block calls work in whole groups of 3
 * bytes and 4 characters.
 */
#include "platform/base/base64.h"

#include <openssl/evp.h>

#include <cstddef>
#include <cstdint>

namespace base {
namespace {

// The value of an alphabet character; -1 for any other byte.
int AlphabetValue(char c) {
  if (c >= 'A' && c <= 'Z') {
    return c - 'A';
  }
  if (c >= 'a' && c <= 'z') {
    return c - 'a' + 26;
  }
  if (c >= '0' && c <= '9') {
    return c - '0' + 52;
  }
  if (c == '+') {
    return 62;
  }
  if (c == '/') {
    return 63;
  }
  return -1;
}

bool IsAsciiWhitespace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Checks what OpenSSL's block decoder lets through: stray bytes, padding in
// the middle and, when asked, bits the padding should have left zero.
bool IsWellFormed(std::string_view text, bool zero_unused_bits) {
  if (text.size() % 4 != 0) {
    return false;
  }
  // Counts two '=' at most, so a third stays in the data part and fails the alphabet check, as in
  // "A===".
  size_t padding = 0;
  while (padding < 2 && padding < text.size() &&
         text[text.size() - 1 - padding] == '=') {
    ++padding;
  }
  const size_t data_size = text.size() - padding;
  for (size_t i = 0; i < data_size; ++i) {
    if (AlphabetValue(text[i]) < 0) {
      return false;
    }
  }
  if (padding == 0 || !zero_unused_bits) {
    return true;
  }
  // Safe to index: the size is a multiple of 4 here and the padding is 1 or 2, so at least two
  // data characters remain.
  const int last = AlphabetValue(text[data_size - 1]);
  // With two '=' the last character has 4 unused bits, with one it has 2. "QQ==" passes as Q is
  // 16, while "QR==" fails as R is 17 and leaves a 1.
  const int unused_mask = padding == 2 ? 0x0f : 0x03;
  return (last & unused_mask) == 0;
}

}  // namespace

std::string Base64Encode(std::string_view input) {
  // Four characters for every started group of three bytes, plus one for the NUL that
  // `EVP_EncodeBlock` writes. Four bytes need 8 + 1; the resize below drops the extra one.
  std::string encoded((input.size() + 2) / 3 * 4 + 1, '\0');
  const int length =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()),
                      reinterpret_cast<const unsigned char*>(input.data()),
                      static_cast<int>(input.size()));
  encoded.resize(static_cast<size_t>(length));
  return encoded;
}

std::optional<std::string> Base64Decode(std::string_view input,
                                        Base64DecodePolicy policy) {
  std::string text;
  if (policy == Base64DecodePolicy::kForgiving) {
    text.reserve(input.size() + 3);
    for (char c : input) {
      if (!IsAsciiWhitespace(c)) {
        text.push_back(c);
      }
    }
    // One character left over holds 6 bits, too few for a byte, so no padding can complete it.
    if (text.size() % 4 == 1) {
      return std::nullopt;
    }
    // Restores padding that was left out: "QUI" becomes "QUI=".
    while (text.size() % 4 != 0) {
      text.push_back('=');
    }
  } else {
    text.assign(input);
  }
  if (!IsWellFormed(text, policy == Base64DecodePolicy::kStrict)) {
    return std::nullopt;
  }
  std::string decoded(text.size() / 4 * 3, '\0');
  const int length =
      EVP_DecodeBlock(reinterpret_cast<unsigned char*>(decoded.data()),
                      reinterpret_cast<const unsigned char*>(text.data()),
                      static_cast<int>(text.size()));
  if (length < 0) {
    return std::nullopt;
  }
  // The block decoder counts padding as zero bytes.
  size_t padding = 0;
  for (size_t i = text.size(); i > 0 && text[i - 1] == '='; --i) {
    ++padding;
  }
  // For "QQ==" the decoder reports 3 bytes; minus 2 for padding, 1 remains.
  decoded.resize(static_cast<size_t>(length) - padding);
  return decoded;
}

}  // namespace base
