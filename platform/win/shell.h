#ifndef PLATFORM_WIN_SHELL_H_
#define PLATFORM_WIN_SHELL_H_

#include "platform/win/windows_types.h"

inline constexpr int CSIDL_RECENT = 0x0008;
inline constexpr int CSIDL_APPDATA = 0x001a;

// Writes the path of a user folder into `path`, which holds `MAX_PATH`
// WCHARs. This build maps the folders onto the XDG base directories:
// CSIDL_RECENT is "Recent" under $XDG_DATA_HOME (else $HOME/.local/share),
// CSIDL_APPDATA is $XDG_CONFIG_HOME (else $HOME/.config); a relative XDG
// value is ignored, as XDG asks. The folder is not created. Returns
// E_INVALIDARG for other folders or a null `path`, E_FAIL when the home is
// unknown or the path does not fit.
HRESULT SHGetFolderPathW(HWND owner,
                         int folder,
                         HANDLE token,
                         DWORD flags,
                         LPWSTR path);

#endif  // PLATFORM_WIN_SHELL_H_
