#ifndef PLATFORM_WIN_LAST_ERROR_H_
#define PLATFORM_WIN_LAST_ERROR_H_

#include "platform/win/windows_types.h"

inline constexpr DWORD ERROR_SUCCESS = 0;
inline constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
inline constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
inline constexpr DWORD ERROR_ACCESS_DENIED = 5;
inline constexpr DWORD ERROR_INVALID_PARAMETER = 87;
inline constexpr DWORD ERROR_NO_ASSOCIATION = 1155;

// An HRESULT that carries a system error code, as Windows forms it.
constexpr HRESULT HRESULT_FROM_WIN32(DWORD code) {
  return code == 0 ? S_OK : static_cast<HRESULT>((code & 0xFFFF) | 0x80070000u);
}

// The calling thread's last system error.
DWORD GetLastError();
void SetLastError(DWORD code);

#endif  // PLATFORM_WIN_LAST_ERROR_H_
