/*
 * Provides ASCII case conversion, comparison, prefix and suffix tests, trimming and joining for
 * 8-bit and 16-bit text. The work is done in templates, and the public overloads only select the
 * instantiation. The prefix and suffix tests cut out the part to compare and share one comparison
 * helper, which folds case through the same function as the lower-casing code, so both agree on
 * which letters are equal. The locale plays no part.
 */
#include "platform/base/strings/string_util.h"

#include <algorithm>

namespace base {

namespace {

template <typename Char>
Char ToLowerChar(Char c) {
  // The two letter ranges lie 32 apart, so 'Q' (81) becomes 'q' (113). The sum may be promoted to
  // int, hence the cast back.
  return (c >= 'A' && c <= 'Z') ? static_cast<Char>(c + ('a' - 'A')) : c;
}

template <typename Char>
Char ToUpperChar(Char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<Char>(c - ('a' - 'A')) : c;
}

template <typename Char>
std::basic_string<Char> ToLowerT(std::basic_string_view<Char> str) {
  std::basic_string<Char> result(str);
  for (Char& c : result) {
    c = ToLowerChar(c);
  }
  return result;
}

template <typename Char>
std::basic_string<Char> ToUpperT(std::basic_string_view<Char> str) {
  std::basic_string<Char> result(str);
  for (Char& c : result) {
    c = ToUpperChar(c);
  }
  return result;
}

template <typename Char>
bool EqualsCaseInsensitiveT(std::basic_string_view<Char> a,
                            std::basic_string_view<Char> b) {
  // The four-iterator form takes both lengths into account, so texts of different size are unequal
  // and neither is read past its end.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](Char x, Char y) {
    return ToLowerChar(x) == ToLowerChar(y);
  });
}

template <typename Char>
bool EqualsWithCase(std::basic_string_view<Char> a,
                    std::basic_string_view<Char> b,
                    CompareCase compare) {
  if (compare == CompareCase::SENSITIVE) {
    return a == b;
  }
  return EqualsCaseInsensitiveT(a, b);
}

template <typename Char>
bool StartsWithT(std::basic_string_view<Char> str,
                 std::basic_string_view<Char> prefix,
                 CompareCase compare) {
  // A longer prefix cannot match. An empty one matches any text, the empty text included.
  if (prefix.size() > str.size()) {
    return false;
  }
  return EqualsWithCase(str.substr(0, prefix.size()), prefix, compare);
}

template <typename Char>
bool EndsWithT(std::basic_string_view<Char> str,
               std::basic_string_view<Char> suffix,
               CompareCase compare) {
  // Must come before the subtraction below, which would wrap round for a longer suffix and make
  // `substr` throw `std::out_of_range`.
  if (suffix.size() > str.size()) {
    return false;
  }
  return EqualsWithCase(str.substr(str.size() - suffix.size()), suffix,
                        compare);
}

// Narrows the kept range [begin, end) from the chosen ends and leaves inner white space alone. For
// " a b " with both ends trimmed, the first kept index is 1 and the last is 3, so `end` is 4 and
// three characters remain.
template <typename Char>
std::basic_string_view<Char> TrimT(std::basic_string_view<Char> input,
                                   std::basic_string_view<Char> whitespace,
                                   TrimPositions positions) {
  size_t begin = 0;
  size_t end = input.size();
  if (positions & TRIM_LEADING) {
    begin = input.find_first_not_of(whitespace);
    // Empty or all-white input gives a default view, whose data pointer is null, so no offset into
    // `input` can be derived from it.
    if (begin == std::basic_string_view<Char>::npos) {
      return {};
    }
  }
  if (positions & TRIM_TRAILING) {
    size_t last = input.find_last_not_of(whitespace);
    // All-white input gets this far only when the leading end is not trimmed; `end` then becomes
    // 0, equal to `begin`, and the result is empty.
    end = last == std::basic_string_view<Char>::npos ? 0 : last + 1;
  }
  if (end <= begin) {
    return {};
  }
  return input.substr(begin, end - begin);
}

template <typename Char>
bool IsASCIIT(std::basic_string_view<Char> str) {
  return std::all_of(str.begin(), str.end(), [](Char c) {
    // Plain `char` may be signed, in which case bytes from 0x80 up are negative and would pass the
    // comparison without the cast. Empty text counts as ASCII.
    return static_cast<std::make_unsigned_t<Char>>(c) < 0x80;
  });
}

template <typename String, typename Separator>
auto JoinT(const std::vector<String>& parts, Separator separator) {
  // The character type comes from the separator, because `parts` may hold strings or views;
  // `append` accepts either.
  std::basic_string<typename Separator::value_type> result;
  for (size_t i = 0; i < parts.size(); ++i) {
    // Separators go between parts only, and empty parts keep theirs: "a", "" and "b" joined with
    // "," give "a,,b".
    if (i > 0) {
      result.append(separator);
    }
    result.append(parts[i]);
  }
  return result;
}

}  // namespace

std::string ToLowerASCII(std::string_view str) {
  return ToLowerT(str);
}
std::u16string ToLowerASCII(std::u16string_view str) {
  return ToLowerT(str);
}
std::string ToUpperASCII(std::string_view str) {
  return ToUpperT(str);
}
std::u16string ToUpperASCII(std::u16string_view str) {
  return ToUpperT(str);
}

bool EqualsCaseInsensitiveASCII(std::string_view a, std::string_view b) {
  return EqualsCaseInsensitiveT(a, b);
}
bool EqualsCaseInsensitiveASCII(std::u16string_view a, std::u16string_view b) {
  return EqualsCaseInsensitiveT(a, b);
}

bool StartsWith(std::string_view str,
                std::string_view prefix,
                CompareCase compare) {
  return StartsWithT(str, prefix, compare);
}
bool StartsWith(std::u16string_view str,
                std::u16string_view prefix,
                CompareCase compare) {
  return StartsWithT(str, prefix, compare);
}
bool EndsWith(std::string_view str,
              std::string_view suffix,
              CompareCase compare) {
  return EndsWithT(str, suffix, compare);
}
bool EndsWith(std::u16string_view str,
              std::u16string_view suffix,
              CompareCase compare) {
  return EndsWithT(str, suffix, compare);
}

std::string_view TrimWhitespaceASCII(std::string_view input,
                                     TrimPositions positions) {
  // The explicit view lets the template deduce its character type, which an array argument would
  // not. Its length stops before the terminating null, so null characters are not trimmed.
  return TrimT(input, std::string_view(kWhitespaceASCII), positions);
}
std::u16string_view TrimWhitespaceASCII(std::u16string_view input,
                                        TrimPositions positions) {
  return TrimT(input, std::u16string_view(kWhitespaceASCIIAs16), positions);
}

bool IsStringASCII(std::string_view str) {
  return IsASCIIT(str);
}
bool IsStringASCII(std::u16string_view str) {
  return IsASCIIT(str);
}

std::string JoinString(const std::vector<std::string>& parts,
                       std::string_view separator) {
  return JoinT(parts, separator);
}
std::u16string JoinString(const std::vector<std::u16string>& parts,
                          std::u16string_view separator) {
  return JoinT(parts, separator);
}
std::string JoinString(const std::vector<std::string_view>& parts,
                       std::string_view separator) {
  return JoinT(parts, separator);
}
std::string JoinString(std::initializer_list<std::string_view> parts,
                       std::string_view separator) {
  // The temporary vector holds views, not copies of the characters; the joined string is complete
  // before the vector goes.
  return JoinT(std::vector<std::string_view>(parts), separator);
}

}  // namespace base
