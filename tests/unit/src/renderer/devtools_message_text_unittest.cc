// The inspector's binary protocol messages written as JSON text.

#include "platform/blink/renderer/devtools_message_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace blink {
namespace {

std::vector<uint8_t> Bytes(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

// `content` in an envelope of the given header.
std::string Envelope(const std::string& header, const std::string& content) {
  std::string out = header;
  const uint32_t size = static_cast<uint32_t>(content.size());
  out += static_cast<char>(size >> 24);
  out += static_cast<char>(size >> 16);
  out += static_cast<char>(size >> 8);
  out += static_cast<char>(size);
  return out + content;
}

const std::string kOld("\xd8\x5a", 2);
const std::string kNew("\xd8\x18\x5a", 3);

TEST(DevToolsMessageTextTest, WritesEachKindOfValue) {
  struct Case {
    std::string content;
    std::string json;
  };
  const Case cases[] = {
      // {"id": 1, "result": {}}
      {"\xbf\x62id\x01\x66result\xbf\xff\xff", R"({"id":1,"result":{}})"},
      // Integers of each width, negative ones, and a nested envelope.
      {std::string("\x9f\x17\x18\x18\x19\x01\x00\x1a\x00\x01\x00\x00\x20\x38"
                   "\x63\xff",
                   16),
       "[23,24,256,65536,-1,-100]"},
      // Doubles, NaN as null, true, false and null.
      {std::string("\x9f\xfb\x3f\xf8\x00\x00\x00\x00\x00\x00\xfb\x7f\xf8\x00"
                   "\x00\x00\x00\x00\x00\xf5\xf4\xf6\xff",
                   23),
       "[1.5,null,true,false,null]"},
      // Escapes in UTF-8 text; its other bytes as they are.
      {std::string("\x67\"\\\n\x01\xc3\xa9z", 8),
       "\"\\\"\\\\\\n\\u0001\xc3\xa9z\""},
      // An escape after whole words of plain text, and one at the end.
      {"\x75"
       "abcdefghijklm\"nopqrs\n",
       "\"abcdefghijklm\\\"nopqrs\\n\""},
      // UTF-16: a pair becomes one character, a lone surrogate an escape.
      {std::string("\x48\x41\x00\x3d\xd8\x00\xde\x00\xd8", 9),
       "\"A\xf0\x9f\x98\x80\\ud800\""},
      // Binary values as Base64.
      {std::string("\x9f\xd6\x41\x01\xd6\x42\x01\x02\xd6\x43\x01\x02\x03\xff",
                   14),
       R"(["AQ==","AQI=","AQID"])"},
  };
  for (const Case& c : cases) {
    for (const std::string& header : {kOld, kNew}) {
      const std::vector<uint8_t> message = Bytes(Envelope(header, c.content));
      ASSERT_TRUE(IsBinaryProtocolMessage(message.data(), message.size()));
      std::vector<uint8_t> json;
      ASSERT_TRUE(
          BinaryProtocolMessageToJson(message.data(), message.size(), &json))
          << c.json;
      EXPECT_EQ(std::string(json.begin(), json.end()), c.json);
    }
  }
  // An envelope inside a map, as the engine nests them.
  const std::vector<uint8_t> nested =
      Bytes(Envelope(kOld, "\xbf\x61r" + Envelope(kOld, "\xbf\xff") + "\xff"));
  std::vector<uint8_t> json;
  ASSERT_TRUE(BinaryProtocolMessageToJson(nested.data(), nested.size(), &json));
  EXPECT_EQ(std::string(json.begin(), json.end()), R"({"r":{}})");
}

TEST(DevToolsMessageTextTest, RefusesWhatIsNoMessage) {
  const std::string refused[] = {
      Envelope(kOld, "\xbf\x62id\x01"),                // map not closed
      Envelope(kOld, "\xbf\x01\x01\xff"),              // a key that is no text
      Envelope(kOld, "\x67short"),                     // text past the end
      Envelope(kOld, std::string("\x9f\xff\x00", 3)),  // bytes after
      Envelope(kOld, "\xc1"),                          // an unknown tag
      kOld + std::string("\x00\x00\x00\x09\xbf\xff", 6),  // wrong length
      std::string(2000, '\x9f'),                          // too deep
  };
  for (const std::string& text : refused) {
    const std::vector<uint8_t> message = Bytes(text);
    std::vector<uint8_t> json;
    EXPECT_FALSE(
        BinaryProtocolMessageToJson(message.data(), message.size(), &json));
  }
  const std::vector<uint8_t> plain = Bytes(R"({"id":1})");
  EXPECT_FALSE(IsBinaryProtocolMessage(plain.data(), plain.size()));
}

}  // namespace
}  // namespace blink
