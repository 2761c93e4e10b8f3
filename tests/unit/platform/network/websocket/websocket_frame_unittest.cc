/*
 * Exercises the WebSocket building blocks: the handshake key and its answer, the frame writer
 * played back through the parser, and the UTF-8 check for text. Wire bytes go in through Append,
 * and Next yields a frame only when the whole of it has arrived; for malformed input it yields
 * nothing and error() names the reason. Parser and validator both carry state between calls, so
 * each case starts with a new one.
 */
#include "platform/network/websocket/websocket_frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace network {
namespace {

TEST(WebSocketFrameTest, AcceptAnswersTheProtocolsSampleKey) {
  EXPECT_EQ(ComputeWebSocketAccept("dGhlIHNhbXBsZSBub25jZQ=="),
            "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
  // A key is 16 random bytes in Base64: six groups of four characters, 24 with the padding.
  EXPECT_EQ(GenerateWebSocketKey().size(), 24u);
}

// Every length encoding, masked and not, survives the parser, also when
// the bytes come one at a time.
TEST(WebSocketFrameTest, FramesRoundTripAtEveryLengthBoundary) {
  const uint8_t mask[4] = {1, 2, 3, 4};
  // The sizes sit on both sides of each length form: up to 125 fits in the second header byte, 126
  // to 65535 takes two more bytes, and 65536 needs eight.
  for (size_t size : {0u, 125u, 126u, 65535u, 65536u}) {
    for (bool masked : {false, true}) {
      SCOPED_TRACE(std::to_string(size) + (masked ? " masked" : ""));
      std::string payload(size, '\0');
      for (size_t i = 0; i < size; ++i) {
        payload[i] = static_cast<char>(i * 7);
      }
      std::string wire;
      // Size 126 is the one sent without the final bit, so both values of that flag make the trip.
      AppendWebSocketFrame(WebSocketOpcode::kBinary, size != 126, payload,
                           masked ? mask : nullptr, &wire);
      WebSocketFrameParser parser(1 << 20);
      // Stops one byte short, so a frame lacking only its last byte must still yield nothing.
      // Larger frames skip the loop and go in whole below.
      for (size_t i = 0; i + 1 < wire.size() && size < 200; ++i) {
        parser.Append(wire.substr(i, 1));
        ASSERT_FALSE(parser.Next());
      }
      parser.Append(size < 200 ? wire.substr(wire.size() - 1) : wire);
      std::optional<WebSocketFrameParser::Frame> frame = parser.Next();
      ASSERT_TRUE(frame);
      EXPECT_EQ(frame->opcode, WebSocketOpcode::kBinary);
      EXPECT_EQ(frame->fin, size != 126);
      EXPECT_EQ(frame->payload, payload);
      EXPECT_EQ(parser.buffered(), 0u);
    }
  }
}

TEST(WebSocketFrameTest, RefusesMalformedFrames) {
  struct Case {
    const char* name;
    std::string wire;
    WebSocketFrameParser::Error error;
  };
  // The first byte holds the flags and the opcode: 0xC1 is final plus a reserved bit plus text,
  // and 0x09 is a ping without the final bit. 0x7E announces a two-byte length, so the close
  // claims 126 bytes where control frames may have 125, and the last case claims 256 against a
  // limit of 255. Explicit string lengths keep the zero bytes.
  const Case kCases[] = {
      {"reserved bit", std::string("\xC1\x00", 2),
       WebSocketFrameParser::Error::kReservedBits},
      {"unknown opcode", std::string("\x83\x00", 2),
       WebSocketFrameParser::Error::kBadOpcode},
      {"fragmented ping", std::string("\x09\x00", 2),
       WebSocketFrameParser::Error::kBadControlFrame},
      {"long close", std::string("\x88\x7E\x00\x7E", 4),
       WebSocketFrameParser::Error::kBadControlFrame},
      {"too big", std::string("\x82\x7E\x01\x00", 4),
       WebSocketFrameParser::Error::kTooBig},
  };
  for (const Case& test_case : kCases) {
    SCOPED_TRACE(test_case.name);
    WebSocketFrameParser parser(/*max_payload=*/255);
    parser.Append(test_case.wire);
    EXPECT_FALSE(parser.Next());
    EXPECT_EQ(parser.error(), test_case.error);
  }
}

// Text messages must be UTF-8, also when a character spans two frames.
TEST(WebSocketFrameTest, ValidatesTextAcrossFrames) {
  struct Case {
    std::vector<std::string> frames;
    bool valid;
  };
  // Among the refused: a character cut off at the end, an overlong slash (C0 AF), the surrogate
  // U+D800 (ED A0 80) and U+110000 (F4 90 80 80), one past the last code point.
  const Case kCases[] = {
      {{"plain"}, true},
      {{"\xC3", "\xA9t\xC3\xA9"}, true},
      {{"\xF0\x9F", "\x98\x80"}, true},
      {{"\xC3"}, false},
      {{"\xC0\xAF"}, false},
      {{"\xED\xA0\x80"}, false},
      {{"\xF4\x90\x80\x80"}, false},
      {{"\xFF"}, false},
  };
  for (const Case& test_case : kCases) {
    SCOPED_TRACE(test_case.frames.front());
    Utf8Validator validator;
    bool ok = true;
    for (const std::string& frame : test_case.frames) {
      // Feed stands before ok so that it still runs after an earlier failure; a later good frame
      // must not hide it.
      ok = validator.Feed(frame) && ok;
    }
    // Only Finish can reject the lone C3, which until then might still be continued by another
    // frame.
    ok = validator.Finish() && ok;
    EXPECT_EQ(ok, test_case.valid);
  }
}

}  // namespace
}  // namespace network
