#ifndef PLATFORM_WIN_RPC_H_
#define PLATFORM_WIN_RPC_H_

#include <cstdint>

#include "platform/win/windows_types.h"

// A class id, with Windows' layout.
struct GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];

  friend bool operator==(const GUID&, const GUID&) = default;
};
using UUID = GUID;
using CLSID = GUID;
static_assert(sizeof(GUID) == 16);

inline constexpr GUID GUID_NULL = {};

// Where a COM class may run.
inline constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
inline constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;

using RPC_STATUS = LONG;
using RPC_CSTR = unsigned char*;
inline constexpr RPC_STATUS RPC_S_OK = 0;
inline constexpr RPC_STATUS RPC_S_INVALID_STRING_UUID = 1705;

// Parses the 36-character text form "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx"
// (hexadecimal digits of either case, no braces) into `uuid`. A null
// `text` gives the all-zero id. Anything else is RPC_S_INVALID_STRING_UUID
// and leaves `uuid` as it was.
RPC_STATUS UuidFromStringA(RPC_CSTR text, UUID* uuid);

#endif  // PLATFORM_WIN_RPC_H_
