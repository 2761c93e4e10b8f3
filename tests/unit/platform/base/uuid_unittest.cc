/*
 * Checks the text forms of random identifiers and the escaping of file name parts. Uuids are
 * generated, inspected character by character and parsed back, and the parser must accept just the
 * form that the generator writes. Tokens are compared for distinctness and length.
 */
#include "platform/base/uuid.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/base/strings/escape.h"
#include "platform/base/unguessable_token.h"

namespace base {
namespace {

TEST(UuidTest, RandomV4IsLowerCaseWithVersionAndVariant) {
  std::set<std::string> seen;
  for (int i = 0; i < 64; ++i) {
    const std::string text = Uuid::GenerateRandomV4().AsLowercaseString();
    ASSERT_EQ(text.size(), 36u);
    for (size_t j = 0; j < text.size(); ++j) {
      SCOPED_TRACE(text);
      // The groups have 8, 4, 4, 4 and 12 digits, which puts the hyphens at these indexes and
      // makes 36 characters in all.
      if (j == 8 || j == 13 || j == 18 || j == 23) {
        EXPECT_EQ(text[j], '-');
      } else {
        EXPECT_TRUE(std::isxdigit(text[j]) && !std::isupper(text[j]));
      }
    }
    // Index 14 opens the third group and holds the version. Index 19 opens the fourth, whose top
    // two bits are fixed at 10, leaving 8, 9, a or b.
    EXPECT_EQ(text[14], '4');
    EXPECT_NE(std::string("89ab").find(text[19]), std::string::npos);
    seen.insert(text);
  }
  EXPECT_EQ(seen.size(), 64u);
}

TEST(UuidTest, ParsesOnlyTheLowerCaseForm) {
  struct Case {
    const char* text;
    bool valid;
  };
  // Most of the rejected texts differ from the valid one in a single way: letter case, one digit
  // too few or too many, a digit in place of a hyphen, a g, or a brace.
  const Case cases[] = {
      {"0f8e2c1a-93b4-4d7e-a1c2-3b4c5d6e7f80", true},
      {"0F8E2C1A-93B4-4D7E-A1C2-3B4C5D6E7F80", false},
      {"0f8e2c1a-93b4-4d7e-a1c2-3b4c5d6e7f8", false},
      {"0f8e2c1a-93b4-4d7e-a1c2-3b4c5d6e7f800", false},
      {"0f8e2c1a093b4-4d7e-a1c2-3b4c5d6e7f80", false},
      {"0f8e2c1a-93b4-4d7e-a1c2-3b4c5d6e7g80", false},
      {"{f8e2c1a-93b4-4d7e-a1c2-3b4c5d6e7f80", false},
      {"", false},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.text);
    const Uuid uuid = Uuid::ParseLowercase(test_case.text);
    EXPECT_EQ(uuid.is_valid(), test_case.valid);
    if (test_case.valid) {
      EXPECT_EQ(uuid.AsLowercaseString(), test_case.text);
    }
  }
  const std::string made = Uuid::GenerateRandomV4().AsLowercaseString();
  EXPECT_EQ(Uuid::ParseLowercase(made).AsLowercaseString(), made);
}

TEST(UnguessableTokenTest, CreatedTokensAreDistinctAndNeverEmpty) {
  UnguessableToken a = UnguessableToken::Create();
  UnguessableToken b = UnguessableToken::Create();
  EXPECT_FALSE(a.is_empty());
  EXPECT_NE(a, b);
  // 128 bits as 32 hex digits, without the hyphens of a Uuid.
  EXPECT_EQ(a.ToString().size(), 32u);
  EXPECT_TRUE(UnguessableToken().is_empty());
  EXPECT_EQ(UnguessableToken().ToString(), std::string(32, '0'));
}

TEST(EscapeFileNameComponentTest, KeepsOnlySafeCharacters) {
  struct Case {
    const char* text;
    const char* escaped;
  };
  // A lone dot or a pair would name a directory, so those are escaped. The percent sign is escaped
  // too, which keeps the text "%2E" distinct from an escaped dot. Non-ASCII text is escaped byte
  // by byte.
  const Case cases[] = {
      {"", ""},
      {"abc-XYZ_09", "abc-XYZ_09"},
      {".", "%2E"},
      {"..", "%2E%2E"},
      {"a/b\\c", "a%2Fb%5Cc"},
      {"%2E", "%252E"},
      {"\xC3\xA9", "%C3%A9"},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.text);
    EXPECT_EQ(EscapeFileNameComponent(test_case.text), test_case.escaped);
  }
}

}  // namespace
}  // namespace base
