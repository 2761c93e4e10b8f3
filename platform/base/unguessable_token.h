#ifndef PLATFORM_BASE_UNGUESSABLE_TOKEN_H_
#define PLATFORM_BASE_UNGUESSABLE_TOKEN_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace base {

// A 128-bit value from the system's cryptographic random source, for names
// that nobody may guess. A default-made token is empty (all zero).
class UnguessableToken {
 public:
  UnguessableToken() = default;

  // Never empty.
  static UnguessableToken Create();
  // The token of two halves; none for two zero halves, which no token has.
  static std::optional<UnguessableToken> Deserialize(uint64_t high,
                                                     uint64_t low);
  // Reads the two halves from the text form `ToString` writes (32
  // hexadecimal digits, either case); false for any other text.
  static bool ParseHalves(std::string_view text, uint64_t* high, uint64_t* low);

  bool is_empty() const { return high_ == 0 && low_ == 0; }
  uint64_t GetHighForSerialization() const { return high_; }
  uint64_t GetLowForSerialization() const { return low_; }
  // 32 upper-case hexadecimal digits, high half first.
  std::string ToString() const;

  friend bool operator==(const UnguessableToken&,
                         const UnguessableToken&) = default;
  friend auto operator<=>(const UnguessableToken&,
                          const UnguessableToken&) = default;

 private:
  uint64_t high_ = 0;
  uint64_t low_ = 0;
};

// Fills `size` bytes at `output` from the cryptographic random source; the
// process stops when the source fails.
void RandBytes(void* output, size_t size);

}  // namespace base

#endif  // PLATFORM_BASE_UNGUESSABLE_TOKEN_H_
