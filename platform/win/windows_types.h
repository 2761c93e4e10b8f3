#ifndef PLATFORM_WIN_WINDOWS_TYPES_H_
#define PLATFORM_WIN_WINDOWS_TYPES_H_

#include <cstddef>
#include <cstdint>

// The basic Windows types with their Windows sizes, so that structure sizes
// the runtime writes into size fields hold on this build too.

using WCHAR = char16_t;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;

using BOOL = int32_t;
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

using DWORD = uint32_t;
using LONG = int32_t;
using ULONG = uint32_t;
using UINT = uint32_t;

using HRESULT = int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003);
#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)

using HANDLE = void*;
using HLOCAL = HANDLE;
// Distinct pointer types, so that a window cannot be passed for a module.
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
struct HWND__;
using HWND = HWND__*;

#define INVALID_HANDLE_VALUE \
  (reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))

// In WCHARs, terminator included.
inline constexpr size_t MAX_PATH = 260;
// A wait or blink time without end.
inline constexpr DWORD INFINITE = 0xFFFFFFFF;

static_assert(sizeof(WCHAR) == 2);
static_assert(sizeof(BOOL) == 4);
static_assert(sizeof(DWORD) == 4);
static_assert(sizeof(LONG) == 4);
static_assert(sizeof(ULONG) == 4);
static_assert(sizeof(UINT) == 4);
static_assert(sizeof(HRESULT) == 4);
static_assert(sizeof(HANDLE) == 8);
static_assert(sizeof(HWND) == sizeof(HANDLE));
static_assert(sizeof(HINSTANCE) == sizeof(HANDLE));

#endif  // PLATFORM_WIN_WINDOWS_TYPES_H_
