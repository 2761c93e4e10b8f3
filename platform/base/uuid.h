#ifndef PLATFORM_BASE_UUID_H_
#define PLATFORM_BASE_UUID_H_

#include <string>
#include <string_view>

namespace base {

// A universally unique identifier in its text form.
class Uuid {
 public:
  Uuid() = default;

  // A random version-4 identifier (RFC 4122) from the cryptographic random
  // source.
  static Uuid GenerateRandomV4();
  // The identifier `text` names in the lower-case form above, or an
  // invalid one for any other text (upper-case digits included).
  static Uuid ParseLowercase(std::string_view text);

  bool is_valid() const { return !lowercase_.empty(); }
  // 36 characters: lower-case hexadecimal groups of 8, 4, 4, 4 and 12
  // digits joined by hyphens; empty for an invalid identifier.
  const std::string& AsLowercaseString() const { return lowercase_; }

 private:
  std::string lowercase_;
};

}  // namespace base

#endif  // PLATFORM_BASE_UUID_H_
