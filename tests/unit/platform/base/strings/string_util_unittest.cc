/*
 * Table-driven checks for the string helpers: ASCII case mapping, affix tests, trimming, joining,
 * splitting and number conversion. Many of them exist for both narrow and UTF-16 strings, and the
 * tests run both forms where they do. The tables concentrate on the edges, such as empty input,
 * input made up only of whitespace or separators, and values one past a type's limit. For the
 * parsers, what is left in the output after a failure is part of the contract and is checked too.
 */
#include "platform/base/strings/string_util.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/base/strings/string_number_conversions.h"
#include "platform/base/strings/string_split.h"

namespace base {
namespace {

TEST(StringUtilTest, CaseChangesOnlyASCIILetters) {
  // The bytes C3 89 are a capital E with an acute accent in UTF-8. They stay unchanged because
  // only A to Z and a to z are mapped.
  EXPECT_EQ(ToLowerASCII("AbC-\xC3\x89z"), "abc-\xC3\x89z");
  EXPECT_EQ(ToUpperASCII("AbC-\xC3\xA9z"), "ABC-\xC3\xA9Z");
  EXPECT_EQ(ToLowerASCII(u"AB\u00C9"), u"ab\u00C9");
  EXPECT_TRUE(EqualsCaseInsensitiveASCII("Content-Type", "content-TYPE"));
  EXPECT_FALSE(EqualsCaseInsensitiveASCII("abc", "abcd"));
  // These two characters differ by 0x20, exactly like a letter's two cases, so a comparison that
  // merely ignored that bit would match them.
  EXPECT_FALSE(EqualsCaseInsensitiveASCII("[", "{"));
}

TEST(StringUtilTest, StartsAndEndsWith) {
  // An empty affix matches at both ends of any string, even an empty one, and an affix longer than
  // the string matches at neither.
  struct Case {
    const char* str;
    const char* affix;
    CompareCase compare;
    bool starts;
    bool ends;
  } cases[] = {
      {"vireo.exe", "vireo", CompareCase::SENSITIVE, true, false},
      {"vireo.exe", "VIREO", CompareCase::SENSITIVE, false, false},
      {"vireo.exe", "VIREO", CompareCase::INSENSITIVE_ASCII, true, false},
      {"vireo.exe", ".EXE", CompareCase::INSENSITIVE_ASCII, false, true},
      {"vireo", "", CompareCase::SENSITIVE, true, true},
      {"ab", "abc", CompareCase::INSENSITIVE_ASCII, false, false},
      {"", "", CompareCase::SENSITIVE, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.str) + " / " + c.affix);
    EXPECT_EQ(StartsWith(c.str, c.affix, c.compare), c.starts);
    EXPECT_EQ(EndsWith(c.str, c.affix, c.compare), c.ends);
  }
  EXPECT_TRUE(StartsWith(u"Hello", u"he", CompareCase::INSENSITIVE_ASCII));
  EXPECT_TRUE(EndsWith(u"Hello", u"LO", CompareCase::INSENSITIVE_ASCII));
}

TEST(StringUtilTest, TrimWhitespaceASCII) {
  // Whitespace inside the text is kept. Input that is all whitespace becomes empty even when only
  // one end is trimmed.
  struct Case {
    const char* input;
    TrimPositions positions;
    const char* expected;
  } cases[] = {
      {" \t a b \r\n", TRIM_ALL, "a b"},
      {" \t a b \r\n", TRIM_LEADING, "a b \r\n"},
      {" \t a b \r\n", TRIM_TRAILING, " \t a b"},
      {" \t a b \r\n", TRIM_NONE, " \t a b \r\n"},
      {" \n ", TRIM_ALL, ""},
      {" \n ", TRIM_TRAILING, ""},
      {"", TRIM_ALL, ""},
  };
  for (const auto& c : cases) {
    // PrintToString() shows tabs and line ends as escapes, which keeps the trace readable.
    SCOPED_TRACE(testing::PrintToString(c.input));
    EXPECT_EQ(TrimWhitespaceASCII(c.input, c.positions), c.expected);
  }
  EXPECT_EQ(TrimWhitespaceASCII(u" x ", TRIM_ALL), u"x");
}

TEST(StringUtilTest, IsStringASCIIAndJoin) {
  // 0x7F is the highest ASCII value, so it still passes, while 0xC3 does not.
  EXPECT_TRUE(IsStringASCII("plain\x7F"));
  EXPECT_FALSE(IsStringASCII("caf\xC3\xA9"));
  EXPECT_FALSE(IsStringASCII(u"caf\u00E9"));
  // An empty piece still gets its separators, hence the two commas in a row.
  EXPECT_EQ(JoinString({"a", "", "c"}, ", "), "a, , c");
  EXPECT_EQ(JoinString(std::vector<std::string>{}, ","), "");
  EXPECT_EQ(JoinString(std::vector<std::u16string>{u"x", u"y"}, u"/"), u"x/y");
}

TEST(StringSplitTest, SplitString) {
  using Pieces = std::vector<std::string>;
  // Each character of the separator string splits on its own. Without filtering, n separators give
  // n + 1 pieces, so ",a," gives three; empty input is the exception and gives none. Trimming
  // comes before the test for emptiness, which is why "a, ,b" loses its middle piece.
  struct Case {
    const char* input;
    const char* separators;
    WhitespaceHandling whitespace;
    SplitResult result;
    Pieces expected;
  } cases[] = {
      {"a,,b", ",", KEEP_WHITESPACE, SPLIT_WANT_ALL, {"a", "", "b"}},
      {"a,,b", ",", KEEP_WHITESPACE, SPLIT_WANT_NONEMPTY, {"a", "b"}},
      {",a,", ",", KEEP_WHITESPACE, SPLIT_WANT_ALL, {"", "a", ""}},
      {" a , b ", ",", KEEP_WHITESPACE, SPLIT_WANT_ALL, {" a ", " b "}},
      {" a , b ", ",", TRIM_WHITESPACE, SPLIT_WANT_ALL, {"a", "b"}},
      {"a, ,b", ",", TRIM_WHITESPACE, SPLIT_WANT_NONEMPTY, {"a", "b"}},
      {"a;b,c", ",;", KEEP_WHITESPACE, SPLIT_WANT_ALL, {"a", "b", "c"}},
      {"abc", ",", KEEP_WHITESPACE, SPLIT_WANT_ALL, {"abc"}},
      {"", ",", KEEP_WHITESPACE, SPLIT_WANT_ALL, {}},
      {",", ",", KEEP_WHITESPACE, SPLIT_WANT_NONEMPTY, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.input));
    EXPECT_EQ(SplitString(c.input, c.separators, c.whitespace, c.result),
              c.expected);
  }
  EXPECT_EQ(SplitString(u"x|y", u"|", KEEP_WHITESPACE, SPLIT_WANT_ALL),
            (std::vector<std::u16string>{u"x", u"y"}));
}

TEST(StringNumberConversionsTest, StringToInt) {
  // A failed parse still writes a value: the nearest limit on overflow, otherwise whatever was
  // read before the bad character. So "12abc" leaves 12, and "0x10" leaves 0 because reading stops
  // at the x. The minimum is written as -2147483647 - 1 because 2147483648 does not fit in an int.
  struct Case {
    const char* input;
    bool ok;
    int value;
  } cases[] = {
      {"0", true, 0},
      {"42", true, 42},
      {"-42", true, -42},
      {"+7", true, 7},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, -2147483647 - 1},
      {"2147483648", false, 2147483647},
      {"-2147483649", false, -2147483647 - 1},
      {"12abc", false, 12},
      {" 12", false, 0},
      {"12 ", false, 12},
      {"", false, 0},
      {"-", false, 0},
      {"0x10", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.input));
    // No row expects -1, so a call that left its output untouched would be noticed.
    int value = -1;
    EXPECT_EQ(StringToInt(c.input, &value), c.ok);
    EXPECT_EQ(value, c.value);
    // Widening byte by byte is enough because the inputs are plain ASCII.
    std::u16string wide(c.input, c.input + strlen(c.input));
    value = -1;
    EXPECT_EQ(StringToInt(wide, &value), c.ok);
    EXPECT_EQ(value, c.value);
  }
}

TEST(StringNumberConversionsTest, WiderAndUnsignedForms) {
  int64_t big = 0;
  EXPECT_TRUE(StringToInt64("-9223372036854775808", &big));
  EXPECT_EQ(big, INT64_MIN);
  // One past the maximum fails and leaves the maximum, as with the int form.
  EXPECT_FALSE(StringToInt64("9223372036854775808", &big));
  EXPECT_EQ(big, INT64_MAX);
  unsigned u = 1;
  EXPECT_TRUE(StringToUint("4294967295", &u));
  EXPECT_EQ(u, 4294967295u);
  // A negative number is refused and gives 0; it does not wrap round to 4294967295.
  EXPECT_FALSE(StringToUint("-1", &u));
  EXPECT_EQ(u, 0u);
  EXPECT_FALSE(StringToUint("4294967296", &u));
  double d = 0;
  EXPECT_TRUE(StringToDouble("-1.5e3", &d));
  EXPECT_EQ(d, -1500.0);
  EXPECT_FALSE(StringToDouble("1.5x", &d));
  EXPECT_FALSE(StringToDouble(" 1", &d));
  // Too large for a double, whose maximum is about 1.8e308, so it counts as a failure and not as
  // infinity.
  EXPECT_FALSE(StringToDouble("1e999", &d));
}

TEST(StringNumberConversionsTest, NumberToStringAndHex) {
  EXPECT_EQ(NumberToString(-2147483647 - 1), "-2147483648");
  EXPECT_EQ(NumberToString(18446744073709551615ull), "18446744073709551615");
  // The shortest text that reads back as the same double is expected, so there are no trailing
  // digits, and 3.0 loses its fraction.
  EXPECT_EQ(NumberToString(0.1), "0.1");
  EXPECT_EQ(NumberToString(3.0), "3");
  EXPECT_EQ(NumberToString16(-5), u"-5");
  const uint8_t bytes[] = {0x00, 0x0F, 0xA5, 0xFF};
  // Each byte gives two upper-case digits, so the leading zeros of 0x00 and 0x0F are kept.
  EXPECT_EQ(HexEncode(bytes, sizeof(bytes)), "000FA5FF");
  // A null pointer is accepted when the size is zero.
  EXPECT_EQ(HexEncode(nullptr, 0), "");
  std::vector<uint8_t> decoded;
  // Decoding takes digits of either case. An odd number of digits or a character that is not a hex
  // digit makes it fail, as the last two checks show.
  EXPECT_TRUE(HexStringToBytes("000fA5FF", &decoded));
  EXPECT_EQ(decoded, std::vector<uint8_t>(bytes, bytes + 4));
  EXPECT_FALSE(HexStringToBytes("ABC", &decoded));
  EXPECT_FALSE(HexStringToBytes("zz", &decoded));
}

}  // namespace
}  // namespace base
