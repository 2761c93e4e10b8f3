/*
 * Turns the text form of a class id into a GUID in one pass over the string. The hex and dash
 * readers share one position, move it on as they read and report failure, and UuidFromStringA
 * chains them with || so that the first bad character ends the parse. The id is put together in a
 * local and copied out last, so a failed parse has nothing to undo.
 */
#include "platform/win/rpc.h"

#include <string_view>

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

// The `digits` hexadecimal digits at `text[*pos]`, moving `*pos` on.
bool ReadHex(std::string_view text, size_t* pos, int digits, uint64_t* out) {
  uint64_t value = 0;
  for (int i = 0; i < digits; ++i, ++*pos) {
    const int digit = *pos < text.size() ? HexValue(text[*pos]) : -1;
    if (digit < 0) {
      return false;
    }
    // The longest run read is twelve digits, 48 bits, so the shift loses nothing: "1f" gives 1,
    // then 1 << 4 | 15 = 31.
    value = value << 4 | static_cast<uint64_t>(digit);
  }
  *out = value;
  return true;
}

bool ReadDash(std::string_view text, size_t* pos) {
  return *pos < text.size() && text[(*pos)++] == '-';
}

}  // namespace

RPC_STATUS UuidFromStringA(RPC_CSTR text, UUID* uuid) {
  if (!text) {
    *uuid = GUID_NULL;
    return RPC_S_OK;
  }
  const std::string_view view(reinterpret_cast<const char*>(text));
  if (view.size() != 36) {
    return RPC_S_INVALID_STRING_UUID;
  }
  size_t pos = 0;
  uint64_t data1, data2, data3, clock, node;
  if (!ReadHex(view, &pos, 8, &data1) || !ReadDash(view, &pos) ||
      !ReadHex(view, &pos, 4, &data2) || !ReadDash(view, &pos) ||
      !ReadHex(view, &pos, 4, &data3) || !ReadDash(view, &pos) ||
      !ReadHex(view, &pos, 4, &clock) || !ReadDash(view, &pos) ||
      !ReadHex(view, &pos, 12, &node)) {
    return RPC_S_INVALID_STRING_UUID;
  }
  GUID parsed;
  parsed.Data1 = static_cast<uint32_t>(data1);
  parsed.Data2 = static_cast<uint16_t>(data2);
  parsed.Data3 = static_cast<uint16_t>(data3);
  // Data4 holds bytes in text order, so both numbers are split high byte first: "8a6b" gives 0x8a,
  // then 0x6b.
  parsed.Data4[0] = static_cast<uint8_t>(clock >> 8);
  parsed.Data4[1] = static_cast<uint8_t>(clock);
  for (int i = 0; i < 6; ++i) {
    parsed.Data4[2 + i] = static_cast<uint8_t>(node >> (8 * (5 - i)));
  }
  *uuid = parsed;
  return RPC_S_OK;
}
