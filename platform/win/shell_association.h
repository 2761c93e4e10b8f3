#ifndef PLATFORM_WIN_SHELL_ASSOCIATION_H_
#define PLATFORM_WIN_SHELL_ASSOCIATION_H_

#include <string>

#include "platform/win/windows_types.h"

// The shell's association queries, answered from the merged classes of the
// registry (HKEY_CLASSES_ROOT).

using ASSOCF = DWORD;
using ASSOCSTR = DWORD;
inline constexpr ASSOCF ASSOCF_IS_PROTOCOL = 0x1000;
inline constexpr ASSOCSTR ASSOCSTR_EXECUTABLE = 2;
inline constexpr ASSOCSTR ASSOCSTR_FRIENDLYAPPNAME = 4;

// With ASSOCF_IS_PROTOCOL, `assoc` names a URL scheme: ASSOCSTR_EXECUTABLE
// is the program of its shell\open\command, ASSOCSTR_FRIENDLYAPPNAME that
// program's display name (the one a test set, else its file name without
// extension). `*out_chars` holds the buffer's size and receives the length
// with terminator; a null `out` answers the size with S_FALSE, a short one
// E_POINTER. No handler: HRESULT_FROM_WIN32(ERROR_NO_ASSOCIATION). Other
// flags and kinds are E_INVALIDARG.
HRESULT AssocQueryStringW(ASSOCF flags,
                          ASSOCSTR kind,
                          LPCWSTR assoc,
                          LPCWSTR extra,
                          LPWSTR out,
                          DWORD* out_chars);

namespace win {

#if defined(VIREO_TESTING)
// The display name the shell gives the program `executable` (any case);
// empty forgets it.
void SetApplicationDisplayNameForTesting(const std::u16string& executable,
                                         const std::u16string& name);
#endif

}  // namespace win

#endif  // PLATFORM_WIN_SHELL_ASSOCIATION_H_
