#ifndef PLATFORM_BASE_BASE64_H_
#define PLATFORM_BASE_BASE64_H_

#include <optional>
#include <string>
#include <string_view>

namespace base {

// Standard Base64 with padding.
std::string Base64Encode(std::string_view input);

// How much a decoder forgives.
enum class Base64DecodePolicy {
  // Only the alphabet, a length that is a multiple of 4, and at most two
  // '=' at the end; the unused bits of the last character must be zero.
  kStrict,
  // As data: URLs read it: ASCII whitespace is skipped, the padding may be
  // left out and the unused bits are ignored.
  kForgiving,
};

// The decoded bytes; none when `input` is no Base64 under `policy`.
std::optional<std::string> Base64Decode(
    std::string_view input,
    Base64DecodePolicy policy = Base64DecodePolicy::kStrict);

}  // namespace base

#endif  // PLATFORM_BASE_BASE64_H_
