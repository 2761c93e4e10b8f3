/*
 * Converts numbers to text and back, and bytes to hexadecimal and back, without consulting the
 * locale. The integer overloads are thin wrappers that select the type for one of two templates,
 * one formatting and one parsing, while the 16-bit formatting forms build the narrow text first
 * and then widen it. The number parsers report success by their return value but write `output`
 * either way, so a caller must check the result to tell a real 0 from a failure.
 */
#include "platform/base/strings/string_number_conversions.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>
#include <type_traits>

namespace base {

namespace {

template <typename Int>
std::string IntToString(Int value) {
  // The longest 64-bit value, -9223372036854775808, takes 20 characters, so the conversion cannot
  // run out of room. `to_chars` writes no terminator, hence the string is built up to `ptr`.
  char buffer[24];
  auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  return std::string(buffer, result.ptr);
}

// Copies unit by unit, which is right only for ASCII; number text, "NaN" and "Infinity" included,
// meets that.
std::u16string Widen(const std::string& ascii) {
  return std::u16string(ascii.begin(), ascii.end());
}

// Accumulates digits with overflow clamping, so that `output` holds the
// parsed prefix even when the whole input is rejected.
template <typename Int, typename Char>
bool StringToIntT(std::basic_string_view<Char> input, Int* output) {
  *output = 0;
  size_t i = 0;
  bool negative = false;
  if (i < input.size() && (input[i] == '-' || input[i] == '+')) {
    negative = input[i] == '-';
    ++i;
  }
  // `output` is still 0 here, and even "-0" is refused for an unsigned type.
  if (negative && std::is_unsigned_v<Int>) {
    return false;
  }
  // Remembered so that a lone sign, which leaves `i` at this position, fails the final check.
  size_t first_digit = i;
  Int value = 0;
  for (; i < input.size(); ++i) {
    Char c = input[i];
    if (c < '0' || c > '9') {
      break;
    }
    Int digit = static_cast<Int>(c - '0');
    if (negative) {
      // Negative values are built downwards, because the minimum has no positive counterpart in a
      // signed type. For a 32-bit int at -214748364, digit 8 gives the bound -214748364 and
      // -2147483648 is accepted; digit 9 gives -214748363 and the value is clamped.
      if (value < (std::numeric_limits<Int>::min() + digit) / 10) {
        *output = std::numeric_limits<Int>::min();
        return false;
      }
      value = static_cast<Int>(value * 10 - digit);
    } else {
      // Tested before multiplying, since signed overflow is undefined and unsigned overflow would
      // wrap unnoticed.
      if (value > (std::numeric_limits<Int>::max() - digit) / 10) {
        *output = std::numeric_limits<Int>::max();
        return false;
      }
      value = static_cast<Int>(value * 10 + digit);
    }
  }
  *output = value;
  return i > first_digit && i == input.size();
}

// Gives 0 to 15, or -1 for a non-digit, which the caller must test before combining two digits.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

}  // namespace

// `long` and `long long` are distinct types even where their widths agree, so each has an
// overload; without one, such a call would be ambiguous.
std::string NumberToString(int value) {
  return IntToString(value);
}
std::string NumberToString(unsigned value) {
  return IntToString(value);
}
std::string NumberToString(long value) {
  return IntToString(value);
}
std::string NumberToString(unsigned long value) {
  return IntToString(value);
}
std::string NumberToString(long long value) {
  return IntToString(value);
}
std::string NumberToString(unsigned long long value) {
  return IntToString(value);
}

std::string NumberToString(double value) {
  // `to_chars` would spell the non-finite values "nan" and "inf", so they are named before it is
  // reached.
  if (std::isnan(value)) {
    return "NaN";
  }
  if (std::isinf(value)) {
    return value < 0 ? "-Infinity" : "Infinity";
  }
  // The shortest form needs at most 24 characters, as in -2.2250738585072014e-308.
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  return std::string(buffer, result.ptr);
}

std::u16string NumberToString16(int value) {
  return Widen(NumberToString(value));
}
std::u16string NumberToString16(unsigned value) {
  return Widen(NumberToString(value));
}
std::u16string NumberToString16(long value) {
  return Widen(NumberToString(value));
}
std::u16string NumberToString16(unsigned long value) {
  return Widen(NumberToString(value));
}
std::u16string NumberToString16(long long value) {
  return Widen(NumberToString(value));
}
std::u16string NumberToString16(unsigned long long value) {
  return Widen(NumberToString(value));
}
std::u16string NumberToString16(double value) {
  return Widen(NumberToString(value));
}

// `Int` is deduced from the `output` pointer, which thereby sets the limits used for clamping.
bool StringToInt(std::string_view input, int* output) {
  return StringToIntT(input, output);
}
bool StringToInt(std::u16string_view input, int* output) {
  return StringToIntT(input, output);
}
bool StringToUint(std::string_view input, unsigned* output) {
  return StringToIntT(input, output);
}
bool StringToUint(std::u16string_view input, unsigned* output) {
  return StringToIntT(input, output);
}
bool StringToInt64(std::string_view input, int64_t* output) {
  return StringToIntT(input, output);
}
bool StringToInt64(std::u16string_view input, int64_t* output) {
  return StringToIntT(input, output);
}
bool StringToUint64(std::string_view input, uint64_t* output) {
  return StringToIntT(input, output);
}
bool StringToSizeT(std::string_view input, size_t* output) {
  return StringToIntT(input, output);
}

bool StringToDouble(std::string_view input, double* output) {
  *output = 0;
  const char* begin = input.data();
  const char* end = begin + input.size();
  // from_chars takes no plus sign; accept one as decimal text may carry it.
  if (begin != end && *begin == '+') {
    ++begin;
    // `from_chars` takes a minus sign itself, so without this test "+-5" would be read as -5.
    if (begin != end && *begin == '-') {
      return false;
    }
  }
  if (begin == end) {
    return false;
  }
  double value = 0;
  auto result = std::from_chars(begin, end, value);
  // The pointer check rejects trailing text, as in "1.5x"; a value out of range, such as "1e999",
  // sets `ec`.
  if (result.ec != std::errc() || result.ptr != end) {
    return false;
  }
  // `from_chars` also accepts "inf" and "nan", which are refused here.
  if (!std::isfinite(value)) {
    return false;
  }
  *output = value;
  return true;
}

std::string HexEncode(const void* bytes, size_t size) {
  static constexpr char kHexChars[] = "0123456789ABCDEF";
  const auto* data = static_cast<const uint8_t*>(bytes);
  std::string result;
  result.reserve(size * 2);
  for (size_t i = 0; i < size; ++i) {
    // High half first: byte 0x4A gives '4', then 'A'. Reading the data as unsigned keeps the
    // shifted index within 0 to 15.
    result.push_back(kHexChars[data[i] >> 4]);
    result.push_back(kHexChars[data[i] & 0xF]);
  }
  return result;
}

std::string HexEncode(std::string_view bytes) {
  return HexEncode(bytes.data(), bytes.size());
}

bool HexStringToBytes(std::string_view input, std::vector<uint8_t>* output) {
  output->clear();
  if (input.size() % 2 != 0) {
    return false;
  }
  // The even length checked above keeps `i + 1` in range. Empty input skips the loop and succeeds.
  for (size_t i = 0; i < input.size(); i += 2) {
    int high = HexDigit(input[i]);
    int low = HexDigit(input[i + 1]);
    // Bytes decoded before the bad digit stay in `output`: "41zz" fails with 0x41 left in it.
    if (high < 0 || low < 0) {
      return false;
    }
    output->push_back(static_cast<uint8_t>(high * 16 + low));
  }
  return true;
}

}  // namespace base
