/*
 * Turns values into JSON text and compares it byte for byte, in compact and pretty form. Options
 * change how whole doubles, binary values and whitespace are written. A refused value makes the
 * call return false, and the tests also check that no stale or partial text is left behind.
 */
#include "platform/base/json/json_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/base/values.h"

namespace base {
namespace {

// Wraps the innermost list depth - 1 times, so 3 gives [[[]]]. The loop doesn't run for 0 or 1,
// and both give a single empty list. Moving the value outward avoids copying the whole nest at
// each step.
Value NestedLists(size_t depth) {
  Value value(Value::Type::LIST);
  for (size_t i = 1; i < depth; ++i) {
    Value outer(Value::Type::LIST);
    outer.GetList().Append(std::move(value));
    value = std::move(outer);
  }
  return value;
}

TEST(JSONWriterTest, WritesScalars) {
  // Holds the default text and the text without double preservation. They differ for 2.0 alone,
  // which shrinks to "2" and would then be read back as an integer.
  struct Case {
    Value value;
    const char* expected;
    const char* without_double_preservation;
  } cases[] = {
      {Value(), "null", "null"},
      {Value(false), "false", "false"},
      {Value(-3), "-3", "-3"},
      {Value(2.0), "2.0", "2"},
      {Value(-0.5), "-0.5", "-0.5"},
      {Value(1e300), "1e+300", "1e+300"},
      {Value("q\"\n\x01</"), "\"q\\\"\\n\\u0001</\"", "\"q\\\"\\n\\u0001</\""},
      {Value("bad\xFF"), "\"bad\xEF\xBF\xBD\"", "\"bad\xEF\xBF\xBD\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    std::string json;
    EXPECT_TRUE(JSONWriter::Write(c.value, &json));
    EXPECT_EQ(json, c.expected);
    // Writes into the string that already holds the first result, so the comparison also shows
    // that output is replaced and not appended.
    EXPECT_TRUE(JSONWriter::WriteWithOptions(
        c.value, JSONWriter::OPTIONS_OMIT_DOUBLE_TYPE_PRESERVATION, &json));
    EXPECT_EQ(json, c.without_double_preservation);
  }
}

TEST(JSONWriterTest, PrettyPrintSortsKeysAndIndents) {
  Value::Dict dict;
  // Set before "a" so that the expected order can come only from sorting the keys.
  dict.Set("z", Value::List().Append(1).Append(2));
  dict.Set("a", Value::Dict().Set("k", "v"));
  std::string json;
  ASSERT_TRUE(JSONWriter::WriteWithOptions(
      Value(std::move(dict)), JSONWriter::OPTIONS_PRETTY_PRINT, &json));
  EXPECT_EQ(json,
            "{\n"
            "   \"a\": {\n"
            "      \"k\": \"v\"\n"
            "   },\n"
            "   \"z\": [\n"
            "      1,\n"
            "      2\n"
            "   ]\n"
            "}\n");
}

TEST(JSONWriterTest, RefusesWhatJsonCannotHold) {
  // Starts non-empty to prove that a failed write clears the output.
  std::string json = "stale";
  EXPECT_FALSE(JSONWriter::Write(Value(Value::BlobStorage{1}), &json));
  EXPECT_EQ(json, "");
  EXPECT_FALSE(JSONWriter::Write(
      Value(std::numeric_limits<double>::quiet_NaN()), &json));
  EXPECT_FALSE(
      JSONWriter::Write(Value(std::numeric_limits<double>::infinity()), &json));

  Value::Dict dict;
  dict.Set("blob", Value::BlobStorage{1});
  dict.Set("kept", 1);
  Value value(std::move(dict));
  EXPECT_FALSE(JSONWriter::Write(value, &json));
  // With this option the binary entry is left out together with its key, and the rest is written.
  EXPECT_TRUE(JSONWriter::WriteWithOptions(
      value, JSONWriter::OPTIONS_OMIT_BINARY_VALUES, &json));
  EXPECT_EQ(json, "{\"kept\":1}");
}

TEST(JSONWriterTest, DepthLimit) {
  std::string json;
  EXPECT_TRUE(JSONWriter::Write(NestedLists(JSONWriter::kMaxDepth), &json));
  // Each level adds one opening and one closing bracket and nothing else.
  EXPECT_EQ(json.size(), 2 * JSONWriter::kMaxDepth);
  EXPECT_FALSE(
      JSONWriter::Write(NestedLists(JSONWriter::kMaxDepth + 1), &json));
  EXPECT_EQ(json, "");
}

}  // namespace
}  // namespace base
