/*
 * Hashes bytes or UTF-16 units one byte at a time with 32-bit FNV-1a; empty input yields the
 * offset basis.
 */
#include "platform/base/hash/fnv1a_hash.h"

namespace base {
namespace {

constexpr uint32_t kOffsetBasis = 2166136261u;
constexpr uint32_t kPrime = 16777619u;

uint32_t Mix(uint32_t hash, uint8_t byte) {
  // The XOR comes before the multiply, and the uint32_t product wraps modulo 2^32.
  return (hash ^ byte) * kPrime;
}

}  // namespace

uint32_t Fnv1aHash32(std::string_view bytes) {
  uint32_t hash = kOffsetBasis;
  for (char byte : bytes) {
    hash = Mix(hash, static_cast<uint8_t>(byte));
  }
  return hash;
}

uint32_t Fnv1aHash32OfUtf16(std::u16string_view text) {
  uint32_t hash = kOffsetBasis;
  for (char16_t unit : text) {
    hash = Mix(hash, static_cast<uint8_t>(unit & 0xFF));
    hash = Mix(hash, static_cast<uint8_t>(unit >> 8));
  }
  return hash;
}

}  // namespace base
