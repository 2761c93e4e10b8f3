/*
 * Builds version-4 identifiers from 16 random bytes and accepts text of the same lower-case shape.
 */
#include "platform/base/uuid.h"

#include <cstdint>

#include "platform/base/unguessable_token.h"

namespace base {

// static
Uuid Uuid::GenerateRandomV4() {
  uint8_t bytes[16];
  RandBytes(bytes, sizeof(bytes));
  // Version 4 in the high nibble of byte 6, the RFC variant in byte 8.
  bytes[6] = (bytes[6] & 0x0f) | 0x40;
  // Sets the top two bits to 10 and keeps six random ones, so the fourth group starts with 8, 9, a
  // or b.
  bytes[8] = (bytes[8] & 0x3f) | 0x80;
  static constexpr char kDigits[] = "0123456789abcdef";
  Uuid uuid;
  for (int i = 0; i < 16; ++i) {
    // At two digits a byte, these hyphens land on characters 8, 13, 18 and 23, the places
    // ParseLowercase tests.
    if (i == 4 || i == 6 || i == 8 || i == 10) {
      uuid.lowercase_.push_back('-');
    }
    uuid.lowercase_.push_back(kDigits[bytes[i] >> 4]);
    uuid.lowercase_.push_back(kDigits[bytes[i] & 0x0f]);
  }
  return uuid;
}

// static
Uuid Uuid::ParseLowercase(std::string_view text) {
  // Stays invalid until the whole shape has passed; version and variant digits are not tested.
  Uuid uuid;
  if (text.size() != 36) {
    return uuid;
  }
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool hyphen_place = i == 8 || i == 13 || i == 18 || i == 23;
    const bool digit = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    if (hyphen_place ? c != '-' : !digit) {
      return uuid;
    }
  }
  uuid.lowercase_ = std::string(text);
  return uuid;
}

}  // namespace base
