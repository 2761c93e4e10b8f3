// Feeds arbitrary server bytes to the WebSocket frame parser, in chunks of
// sizes the input picks: every frame taken re-encodes to bytes that parse
// to the same frame, and nothing is taken after an error. Input: one byte
// of chunk size, then the stream.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/check.h"
#include "platform/network/websocket/websocket_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) {
    return 0;
  }
  const size_t chunk = 1 + data[0] % 64;
  std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);
  network::WebSocketFrameParser parser(/*max_payload=*/1 << 16);
  for (size_t offset = 0; offset < stream.size(); offset += chunk) {
    parser.Append(stream.substr(offset, chunk));
    while (std::optional<network::WebSocketFrameParser::Frame> frame =
               parser.Next()) {
      std::string wire;
      network::AppendWebSocketFrame(frame->opcode, frame->fin, frame->payload,
                                    nullptr, &wire);
      network::WebSocketFrameParser again(1 << 16);
      again.Append(wire);
      std::optional<network::WebSocketFrameParser::Frame> copy = again.Next();
      CHECK(copy);
      CHECK(copy->opcode == frame->opcode && copy->fin == frame->fin &&
            copy->payload == frame->payload);
    }
    if (parser.error() != network::WebSocketFrameParser::Error::kNone) {
      CHECK(!parser.Next());
      break;
    }
  }
  return 0;
}
