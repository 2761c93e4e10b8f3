/*
 * Checks gin's conversions between V8 values and C++ types, largely by running small scripts and
 * converting what they evaluate to. The fixture's environment supplies the isolate and runs the
 * scripts. ConvertFromV8() reports success in its return value and writes through the out pointer,
 * so the tests look at both.
 */
#include "platform/gin/converter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/node/node_test_environment.h"

namespace gin {
namespace {

class ConverterTest : public testing::Test {
 protected:
  vireo::test::NodeTestEnvironment env_;
};

TEST_F(ConverterTest, NumbersRefuseWrongShapesAndRanges) {
  // The 32-bit columns refuse fractions and anything out of range: 2 ** 32 is 4294967296, one past
  // the uint32_t maximum. The int64_t column accepts 1.5 but refuses 2 ** 64 and NaN. The string
  // '7' is refused throughout rather than parsed.
  struct Case {
    const char* script;
    bool int32_ok;
    bool uint32_ok;
    bool int64_ok;
    bool double_ok;
  };
  const Case kCases[] = {
      {"7", true, true, true, true},
      {"-7", true, false, true, true},
      {"1.5", false, false, true, true},
      {"2 ** 32", false, false, true, true},
      {"2 ** 64", false, false, false, true},
      {"NaN", false, false, false, true},
      {"'7'", false, false, false, false},
      {"null", false, false, false, false},
  };
  v8::Isolate* isolate = env_.isolate();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.script);
    v8::Local<v8::Value> val = env_.RunScript(c.script);
    int32_t i32 = 0;
    uint32_t u32 = 0;
    int64_t i64 = 0;
    double d = 0;
    EXPECT_EQ(c.int32_ok, ConvertFromV8(isolate, val, &i32));
    EXPECT_EQ(c.uint32_ok, ConvertFromV8(isolate, val, &u32));
    EXPECT_EQ(c.int64_ok, ConvertFromV8(isolate, val, &i64));
    EXPECT_EQ(c.double_ok, ConvertFromV8(isolate, val, &d));
  }
}

TEST_F(ConverterTest, FloatsOutsideTheirRangeBecomeInfinities) {
  struct Case {
    const char* script;
    float value;
  } const cases[] = {
      {"1.5", 1.5f},
      {"1e300", std::numeric_limits<float>::infinity()},
      {"-1e300", -std::numeric_limits<float>::infinity()},
      {"-Infinity", -std::numeric_limits<float>::infinity()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    float f = 0;
    // 1e300 is a finite double but far above the float maximum of about 3.4e38. The conversion
    // still succeeds and keeps the sign.
    ASSERT_TRUE(ConvertFromV8(env_.isolate(), env_.RunScript(c.script), &f));
    EXPECT_EQ(f, c.value);
  }
}

TEST_F(ConverterTest, StringsRoundTripUtf8AndUtf16) {
  v8::Isolate* isolate = env_.isolate();
  // Holds two-byte characters and a four-byte one, which is a surrogate pair in UTF-16, so the
  // pair must be joined again on the way back.
  const std::string utf8 = "gr\xC3\xBC\xC3\x9F \xF0\x9F\x98\x80";
  std::string back;
  ASSERT_TRUE(ConvertFromV8(isolate, ConvertToV8(isolate, utf8), &back));
  EXPECT_EQ(utf8, back);
  std::u16string wide;
  // The doubled backslashes leave the escapes for JavaScript to decode.
  ASSERT_TRUE(ConvertFromV8(isolate, env_.RunScript("'a\\u00fc\\ud83d\\ude00'"),
                            &wide));
  EXPECT_EQ(u"a\u00fc\U0001F600", wide);
  EXPECT_FALSE(ConvertFromV8(isolate, env_.RunScript("1"), &back));
}

TEST_F(ConverterTest, VectorFailsOnAnyBadElement) {
  v8::Isolate* isolate = env_.isolate();
  // The starting 9 exposes a partial write: the failed conversion must leave {9}, not {1}, and the
  // later success must replace it rather than append.
  std::vector<int32_t> out = {9};
  EXPECT_FALSE(ConvertFromV8(isolate, env_.RunScript("[1, 'x']"), &out));
  EXPECT_EQ(std::vector<int32_t>({9}), out);
  ASSERT_TRUE(ConvertFromV8(isolate, env_.RunScript("[1, 2]"), &out));
  EXPECT_EQ(std::vector<int32_t>({1, 2}), out);
  v8::Local<v8::Value> array = ConvertToV8(isolate, out);
  std::vector<int32_t> back;
  ASSERT_TRUE(ConvertFromV8(isolate, array, &back));
  EXPECT_EQ(out, back);
}

TEST_F(ConverterTest, BoolIsTruthiness) {
  bool out = false;
  // Unlike the numeric conversions, this one accepts a string; the answer is in `out`, which flips
  // from false to true and back so that each write is visible.
  EXPECT_TRUE(ConvertFromV8(env_.isolate(), env_.RunScript("'x'"), &out));
  EXPECT_TRUE(out);
  EXPECT_TRUE(ConvertFromV8(env_.isolate(), env_.RunScript("0"), &out));
  EXPECT_FALSE(out);
}

}  // namespace
}  // namespace gin
