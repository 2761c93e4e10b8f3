/*
 * Checks Base64 encoding and both decoding policies against known pairs, then round-trips binary
 * data.
 */
#include "platform/base/base64.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace base {
namespace {

TEST(Base64Test, EncodesWithPadding) {
  EXPECT_EQ(Base64Encode(""), "");
  EXPECT_EQ(Base64Encode("f"), "Zg==");
  EXPECT_EQ(Base64Encode("fo"), "Zm8=");
  EXPECT_EQ(Base64Encode("foo"), "Zm9v");
  // The explicit length keeps the leading NUL, at which a conversion from a plain C string would
  // stop.
  EXPECT_EQ(Base64Encode(std::string("\0\xff", 2)), "AP8=");
}

TEST(Base64Test, DecodesUnderEachPolicy) {
  struct Case {
    const char* input;
    std::optional<std::string> strict;
    std::optional<std::string> forgiving;
  };
  // A nullopt marks input that must be refused, unlike the empty string, which is a valid result.
  // In "Zh==" the h stands for 100001: its top two bits finish the "f", and the forgiving policy
  // drops the four stray low bits.
  const Case kCases[] = {
      {"", "", ""},
      {"Zg==", "f", "f"},
      {"Zm8=", "fo", "fo"},
      {"Zm9vYmFy", "foobar", "foobar"},
      {"AP8=", std::string("\0\xff", 2), std::string("\0\xff", 2)},
      // Padding left out.
      {"Zg", std::nullopt, "f"},
      {"Zm8", std::nullopt, "fo"},
      // Whitespace inside.
      {"Zm9v\nYmFy", std::nullopt, "foobar"},
      {" Zg== ", std::nullopt, "f"},
      // Bits the padding should have cleared.
      {"Zh==", std::nullopt, "f"},
      {"Zm9=", std::nullopt, "fo"},
      // Never Base64.
      {"Z", std::nullopt, std::nullopt},
      {"Zg===", std::nullopt, std::nullopt},
      {"Z===", std::nullopt, std::nullopt},
      {"Zg==Zg==", std::nullopt, std::nullopt},
      {"Zm9v!", std::nullopt, std::nullopt},
      {"Zm-_", std::nullopt, std::nullopt},
  };
  for (const Case& test_case : kCases) {
    SCOPED_TRACE(test_case.input);
    EXPECT_EQ(Base64Decode(test_case.input), test_case.strict);
    EXPECT_EQ(Base64Decode(test_case.input, Base64DecodePolicy::kForgiving),
              test_case.forgiving);
  }
}

TEST(Base64Test, RoundTripsEveryByte) {
  std::string bytes;
  for (int i = 0; i < 256; ++i) {
    bytes.push_back(static_cast<char>(i));
  }
  // Lengths 256 down to 252 leave remainders 1, 0, 2, 1 and 0 modulo 3, so each padding form
  // occurs.
  for (size_t length = 0; length <= 4; ++length) {
    const std::string input = bytes.substr(0, bytes.size() - length);
    EXPECT_EQ(Base64Decode(Base64Encode(input)), input);
  }
}

}  // namespace
}  // namespace base
