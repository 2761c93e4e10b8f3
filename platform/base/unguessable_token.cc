/*
 * Draws 128-bit tokens from OpenSSL's random source and converts them to and from two 64-bit
 * halves or hexadecimal text.
 */
#include "platform/base/unguessable_token.h"

#include <openssl/rand.h>

#include <cinttypes>
#include <cstdio>

#include "platform/base/check.h"

namespace base {

void RandBytes(void* output, size_t size) {
  // RAND_bytes returns 1 on success and takes its length as an int, so size must fit one.
  CHECK_EQ(
      RAND_bytes(static_cast<unsigned char*>(output), static_cast<int>(size)),
      1);
}

// static
UnguessableToken UnguessableToken::Create() {
  UnguessableToken token;
  // Draws again if all 128 bits are zero, since that value stands for the empty token.
  do {
    RandBytes(&token.high_, sizeof(token.high_));
    RandBytes(&token.low_, sizeof(token.low_));
  } while (token.is_empty());
  return token;
}

// static
std::optional<UnguessableToken> UnguessableToken::Deserialize(uint64_t high,
                                                              uint64_t low) {
  if (high == 0 && low == 0) {
    return std::nullopt;
  }
  UnguessableToken token;
  token.high_ = high;
  token.low_ = low;
  return token;
}

// static
bool UnguessableToken::ParseHalves(std::string_view text,
                                   uint64_t* high,
                                   uint64_t* low) {
  if (text.size() != 32) {
    return false;
  }
  // Collects into locals, so the outputs stay untouched when a bad digit turns up late in the
  // text.
  uint64_t halves[2] = {0, 0};
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    int digit = -1;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    }
    if (digit < 0) {
      return false;
    }
    // Digits 0 to 15 go to the high half and 16 to 31 to the low one. Each shift makes room for
    // four bits: "1a" gives 0x1, then 0x1a.
    uint64_t& half = halves[i / 16];
    half = (half << 4) | static_cast<uint64_t>(digit);
  }
  *high = halves[0];
  *low = halves[1];
  return true;
}

std::string UnguessableToken::ToString() const {
  // Room for 32 digits and the terminating null. The padding to 16 digits keeps leading zeros,
  // which the length test in ParseHalves depends on.
  char text[33];
  std::snprintf(text, sizeof(text), "%016" PRIX64 "%016" PRIX64, high_, low_);
  return text;
}

}  // namespace base
