/*
 * Checks conversion between UTF-8 and UTF-16 in both directions. The forms with an output
 * parameter return whether the input was valid, while the shorter forms return only the text. Bad
 * input still produces a full result, with U+FFFD standing where something could not be decoded.
 */
#include "platform/base/strings/utf_string_conversions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace base {
namespace {

TEST(UTFStringConversionsTest, ValidTextRoundTrips) {
  struct Case {
    const char* utf8;
    // For U+1F600, subtracting 0x10000 leaves 0xF600. Its upper bits, 0x3D, give D83D and its
    // lower ten bits, 0x200, give DE00.
    std::u16string utf16;
  } cases[] = {
      {"", u""},
      {"plain", u"plain"},
      {"caf\xC3\xA9", u"caf\u00E9"},
      {"\xE2\x82\xAC", u"\u20AC"},
      // Outside the basic plane: one surrogate pair.
      {"\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
      {"\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    std::u16string utf16;
    EXPECT_TRUE(UTF8ToUTF16(c.utf8, strlen(c.utf8), &utf16));
    EXPECT_EQ(utf16, c.utf16);
    std::string utf8;
    EXPECT_TRUE(UTF16ToUTF8(c.utf16.data(), c.utf16.size(), &utf8));
    EXPECT_EQ(utf8, c.utf8);
  }
}

TEST(UTFStringConversionsTest, EmbeddedNulIsKept) {
  // The explicit length matters: built from the literal alone, the string would end at the NUL.
  std::string utf8("a\0b", 3);
  std::u16string utf16 = UTF8ToUTF16(utf8);
  EXPECT_EQ(utf16, std::u16string(u"a\0b", 3));
  EXPECT_EQ(UTF16ToUTF8(utf16), utf8);
}

TEST(UTFStringConversionsTest, InvalidUTF8BecomesReplacement) {
  // In these rows each offending byte gets its own U+FFFD, so the three bytes of an encoded
  // surrogate give three. Valid neighbours such as "a" and "z" survive.
  struct Case {
    std::string utf8;
    std::u16string expected;
  } cases[] = {
      {"a\x80z", u"a\uFFFDz"},                  // Stray continuation byte.
      {"a\xC3", u"a\uFFFD"},                    // Truncated sequence.
      {"\xC0\xAF", u"\uFFFD\uFFFD"},            // Overlong form.
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // Encoded surrogate.
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // Above U+10FFFF.
      {"\xFF", u"\uFFFD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.utf8));
    std::u16string utf16;
    EXPECT_FALSE(UTF8ToUTF16(c.utf8.data(), c.utf8.size(), &utf16));
    EXPECT_EQ(utf16, c.expected);
    EXPECT_EQ(UTF8ToUTF16(c.utf8), c.expected);
  }
}

TEST(UTFStringConversionsTest, UnpairedSurrogateBecomesReplacement) {
  // EF BF BD is U+FFFD in UTF-8. Each unpaired unit is replaced on its own, and the text around it
  // is kept.
  struct Case {
    std::u16string utf16;
    std::string expected;
  } cases[] = {
      {u"a\xD800", "a\xEF\xBF\xBD"},
      {u"\xDC00z", "\xEF\xBF\xBDz"},
      // Two high surrogates: neither is paired.
      {u"\xD800\xD800", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      // Reversed pair.
      {u"\xDE00\xD83D", "\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.expected));
    std::string utf8;
    EXPECT_FALSE(UTF16ToUTF8(c.utf16.data(), c.utf16.size(), &utf8));
    EXPECT_EQ(utf8, c.expected);
    EXPECT_EQ(UTF16ToUTF8(c.utf16), c.expected);
  }
}

TEST(UTFStringConversionsTest, ASCIIConversions) {
  EXPECT_EQ(ASCIIToUTF16("Hello, 1"), u"Hello, 1");
  EXPECT_EQ(UTF16ToASCII(u"Hello, 1"), "Hello, 1");
}

}  // namespace
}  // namespace base
