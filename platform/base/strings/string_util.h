#ifndef PLATFORM_BASE_STRINGS_STRING_UTIL_H_
#define PLATFORM_BASE_STRINGS_STRING_UTIL_H_

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace base {

enum class CompareCase {
  SENSITIVE,
  INSENSITIVE_ASCII,
};

// Which ends `TrimWhitespaceASCII` trims; bit values so they combine.
enum TrimPositions {
  TRIM_NONE = 0,
  TRIM_LEADING = 1 << 0,
  TRIM_TRAILING = 1 << 1,
  TRIM_ALL = TRIM_LEADING | TRIM_TRAILING,
};

// The characters `TrimWhitespaceASCII` and `SplitString` treat as white.
inline constexpr char kWhitespaceASCII[] = " \t\n\v\f\r";
inline constexpr char16_t kWhitespaceASCIIAs16[] = u" \t\n\v\f\r";

// Only A-Z and a-z change; everything else, UTF-8 bytes included, is kept.
std::string ToLowerASCII(std::string_view str);
std::u16string ToLowerASCII(std::u16string_view str);
std::string ToUpperASCII(std::string_view str);
std::u16string ToUpperASCII(std::u16string_view str);

bool EqualsCaseInsensitiveASCII(std::string_view a, std::string_view b);
bool EqualsCaseInsensitiveASCII(std::u16string_view a, std::u16string_view b);

bool StartsWith(std::string_view str,
                std::string_view prefix,
                CompareCase compare = CompareCase::SENSITIVE);
bool StartsWith(std::u16string_view str,
                std::u16string_view prefix,
                CompareCase compare = CompareCase::SENSITIVE);
bool EndsWith(std::string_view str,
              std::string_view suffix,
              CompareCase compare = CompareCase::SENSITIVE);
bool EndsWith(std::u16string_view str,
              std::u16string_view suffix,
              CompareCase compare = CompareCase::SENSITIVE);

// The returned view points into `input`.
std::string_view TrimWhitespaceASCII(std::string_view input,
                                     TrimPositions positions);
std::u16string_view TrimWhitespaceASCII(std::u16string_view input,
                                        TrimPositions positions);

bool IsStringASCII(std::string_view str);
bool IsStringASCII(std::u16string_view str);

std::string JoinString(const std::vector<std::string>& parts,
                       std::string_view separator);
std::u16string JoinString(const std::vector<std::u16string>& parts,
                          std::u16string_view separator);
std::string JoinString(const std::vector<std::string_view>& parts,
                       std::string_view separator);
// Lets a braced list of literals pick an overload.
std::string JoinString(std::initializer_list<std::string_view> parts,
                       std::string_view separator);

}  // namespace base

#endif  // PLATFORM_BASE_STRINGS_STRING_UTIL_H_
