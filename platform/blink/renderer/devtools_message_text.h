#ifndef PLATFORM_BLINK_RENDERER_DEVTOOLS_MESSAGE_TEXT_H_
#define PLATFORM_BLINK_RENDERER_DEVTOOLS_MESSAGE_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace blink {

// Whether `bytes` start as the inspector's binary messages do (an
// envelope).
bool IsBinaryProtocolMessage(const uint8_t* bytes, size_t size);

// Writes the inspector's binary protocol message `bytes` as UTF-8 JSON
// text into `out`, in one pass: envelopes, maps and arrays of indefinite
// length, 32-bit integers, doubles, UTF-8 and UTF-16 strings, binary
// values (as Base64 text), true, false and null. False (with `out` in no
// useful state) for anything else.
bool BinaryProtocolMessageToJson(const uint8_t* bytes,
                                 size_t size,
                                 std::vector<uint8_t>* out);

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_DEVTOOLS_MESSAGE_TEXT_H_
