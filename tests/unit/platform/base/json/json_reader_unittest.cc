/*
 * Feeds JSON text to the reader and checks the resulting values, the error positions and the
 * effect of each parsing option. Input is strict by default, so the option tests first show that a
 * text is refused and then that the matching flag accepts it. Read gives an optional value, while
 * ReadAndReturnValueWithError also tells where parsing stopped. The last test sends a value
 * through the writer and back, which ties both formats together.
 */
#include "platform/base/json/json_reader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/base/json/json_writer.h"
#include "platform/base/values.h"

namespace base {
namespace {

// Builds lists nested to the given depth, so 2 gives "[[]]". The opening brackets come first,
// which puts the nth level at column n.
std::string Nested(size_t depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

TEST(JSONReaderTest, ReadsEveryType) {
  std::optional<Value> value = JSONReader::Read(
      R"({"null": null, "t": true, "f": false, "int": -12, "double": 1.5,
          "integral_double": 2.0, "exp": 1e2, "big": 3000000000,
          "string": "a\"\\\/\n\u00e9\ud83d\ude00", "list": [1, "x", {}],
          "dup": 1, "dup": 2})");
  ASSERT_TRUE(value);
  const Value::Dict& dict = value->GetDict();
  EXPECT_TRUE(dict.Find("null")->is_none());
  EXPECT_EQ(dict.FindBool("t"), true);
  EXPECT_EQ(dict.FindBool("f"), false);
  EXPECT_EQ(dict.FindInt("int"), -12);
  EXPECT_TRUE(dict.Find("double")->is_double());
  // Only integers that fit an int are INTEGER.
  EXPECT_TRUE(dict.Find("integral_double")->is_double());
  EXPECT_TRUE(dict.Find("exp")->is_double());
  // 3000000000 is above the int maximum of 2147483647, so it becomes a double instead of wrapping
  // or failing.
  EXPECT_TRUE(dict.Find("big")->is_double());
  EXPECT_EQ(dict.FindDouble("big"), 3000000000.0);
  EXPECT_EQ(*dict.FindString("string"), "a\"\\/\n\xC3\xA9\xF0\x9F\x98\x80");
  EXPECT_EQ(dict.FindList("list")->size(), 3u);
  // With a repeated key the last value wins.
  EXPECT_EQ(dict.FindInt("dup"), 2);
  EXPECT_EQ(JSONReader::Read("2147483647")->GetInt(), 2147483647);
  // One above the largest int, which is the exact point where the type changes.
  EXPECT_TRUE(JSONReader::Read("2147483648")->is_double());
  EXPECT_TRUE(JSONReader::Read(" \"top-level string\" ")->is_string());
}

TEST(JSONReaderTest, InvalidInputReportsWhereItStopped) {
  // Lines and columns count from 1. Input that ends too early is reported one past its end: "[1,
  // 2" has five characters and fails at column 6. A newline starts again at column 1 of the next
  // line, as in "[1]\n[2]".
  struct Case {
    const char* json;
    int line;
    int column;
  } cases[] = {
      {"", 1, 1},
      {"[1, 2", 1, 6},
      {"{\"a\": tru}", 1, 10},
      {"[1]\n[2]", 2, 1},
      {"{\"a\": 1,\n \"b\" 2}", 2, 6},
      {"\"\\ud800\"", 1, 8},
      {"\"bad \xFF utf8\"", 1, 6},
      {"\"raw\ncontrol\"", 1, 5},
      {"1e400", 1, 5},
      {"{'single': 1}", 1, 2},
      {"NaN", 1, 1},
  };
  for (const auto& c : cases) {
    // PrintToString escapes control characters and invalid bytes, which would garble the trace if
    // shown raw.
    SCOPED_TRACE(testing::PrintToString(c.json));
    EXPECT_FALSE(JSONReader::Read(c.json));
    JSONReader::Result result = JSONReader::ReadAndReturnValueWithError(c.json);
    // Must be fatal, because error() below is meaningful only when there is no value.
    ASSERT_FALSE(result.has_value());
    EXPECT_FALSE(result.error().message.empty());
    EXPECT_EQ(result.error().line, c.line);
    EXPECT_EQ(result.error().column, c.column);
  }
}

TEST(JSONReaderTest, TrailingCommasOnlyWithTheOption) {
  // The option permits one comma after an element and before the closing bracket. A comma without
  // an element before it, or two in a row, stays an error.
  struct Case {
    const char* json;
    bool accepted_with_option;
  } cases[] = {
      {"[1,]", true},
      {"{\"a\": 1,}", true},
      {"[[1,], {\"b\": [2,],},]", true},
      {"[1 , \n ]", true},
      {"[\"a,]\",]", true},
      {"[,]", false},
      {"{,}", false},
      {"[1,,]", false},
      {"[1,,2]", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_FALSE(JSONReader::Read(c.json));
    EXPECT_EQ(JSONReader::Read(c.json, JSON_ALLOW_TRAILING_COMMAS).has_value(),
              c.accepted_with_option);
  }
  // Commas inside strings are never touched.
  EXPECT_EQ(
      JSONReader::Read("[\"a,]\",]", JSON_ALLOW_TRAILING_COMMAS)->GetList()[0],
      "a,]");
}

TEST(JSONReaderTest, CommentsOnlyWithTheOption) {
  // The comments contain commas and a closing bracket on purpose: a reader that looked inside them
  // would end the list early or see extra elements.
  const char kJson[] = "// leading\n[1, /* inner, ] */ 2 // trailing,\n]";
  EXPECT_FALSE(JSONReader::Read(kJson));
  std::optional<Value> value = JSONReader::Read(kJson, JSON_ALLOW_COMMENTS);
  ASSERT_TRUE(value);
  EXPECT_EQ(value->GetList().size(), 2u);
  // Here the comment stands between the trailing comma and the bracket, so both options have to
  // work together.
  EXPECT_TRUE(JSONReader::Read(
      "[1, /* c */ ]", JSON_ALLOW_COMMENTS | JSON_ALLOW_TRAILING_COMMAS));
  EXPECT_FALSE(JSONReader::Read("[1 /* unterminated", JSON_ALLOW_COMMENTS));
}

TEST(JSONReaderTest, InvalidCharactersReplacedOnlyWithTheOption) {
  // A lone continuation byte, a truncated sequence and an overlong form.
  const std::string kJson =
      "[\"a\x80"
      "b\", \"\xE2\x82\", \"\xC0\xAF\", \"\xE2\x82\xAC\"]";
  EXPECT_FALSE(JSONReader::Read(kJson));
  std::optional<Value> value =
      JSONReader::Read(kJson, JSON_REPLACE_INVALID_CHARACTERS);
  ASSERT_TRUE(value);
  const Value::List& list = value->GetList();
  ASSERT_EQ(list.size(), 4u);
  // The literals are split because a hex escape takes in every hex digit that follows, and b is
  // one.
  EXPECT_EQ(list[0].GetString(),
            "a\xEF\xBF\xBD"
            "b");
  // Each bad byte gets its own U+FFFD, so a truncated sequence of two bytes yields two
  // replacements and not one.
  EXPECT_EQ(list[1].GetString(), "\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(list[2].GetString(), "\xEF\xBF\xBD\xEF\xBF\xBD");
  // Valid text is left as it is.
  EXPECT_EQ(list[3].GetString(), "\xE2\x82\xAC");
}

TEST(JSONReaderTest, DepthLimit) {
  // 200 nested containers are read; the 201st is refused.
  EXPECT_TRUE(JSONReader::Read(Nested(200)));
  // The error is at column 201, the bracket that opens the first level beyond the limit.
  JSONReader::Result result =
      JSONReader::ReadAndReturnValueWithError(Nested(201));
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().line, 1);
  EXPECT_EQ(result.error().column, 201);
  // A list, a dictionary and a list make three levels, so a limit of 3 is just enough and 2 is
  // not.
  EXPECT_TRUE(JSONReader::Read("[{\"a\": [1]}]", JSON_PARSE_RFC, 3));
  EXPECT_FALSE(JSONReader::Read("[{\"a\": [1]}]", JSON_PARSE_RFC, 2));
  // Very deep input fails cleanly instead of exhausting the stack.
  EXPECT_FALSE(JSONReader::Read(Nested(100000)));
}

TEST(JSONReaderTest, RoundTripsThroughTheWriter) {
  const char kJson[] =
      R"({"a":[true,null,1,-2.5,1.0,"\u0001\"\\\u00e9"],"b":{"c":{}},"d":[]})";
  std::optional<Value> value = JSONReader::Read(kJson);
  ASSERT_TRUE(value);
  std::string written;
  ASSERT_TRUE(JSONWriter::Write(*value, &written));
  EXPECT_EQ(written,
            "{\"a\":[true,null,1,-2.5,1.0,\"\\u0001\\\"\\\\\xC3\xA9\"],"
            "\"b\":{\"c\":{}},\"d\":[]}");
  std::optional<Value> reread = JSONReader::Read(written);
  ASSERT_TRUE(reread);
  EXPECT_EQ(*reread, *value);
}

}  // namespace
}  // namespace base
