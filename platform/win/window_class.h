#ifndef PLATFORM_WIN_WINDOW_CLASS_H_
#define PLATFORM_WIN_WINDOW_CLASS_H_

#include <string>

#include "platform/win/window_world.h"
#include "platform/win/windows_types.h"

// Window classes, the system's colours and its broadcasts, on the window
// world. UI thread only.

inline constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
// The parent of message-only windows, which broadcasts never reach.
inline const HWND HWND_MESSAGE = reinterpret_cast<HWND>(-3);

struct WNDCLASSEXW {
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  void* hIcon;
  void* hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
  void* hIconSm;
};

// The class's atom; 0 (and ERROR_CLASS_ALREADY_EXISTS) for a name that is
// registered already, or for a record without a name or procedure.
ATOM RegisterClassExW(const WNDCLASSEXW* record);
// The procedure of a registered class name (or atom); null for any other.
WNDPROC GetRegisteredClassProcedure(LPCWSTR class_name);
// By name or atom; false when no such class is registered.
BOOL UnregisterClassW(LPCWSTR class_name, HINSTANCE instance);
// A class named by its atom, as window creation accepts it.
inline LPCWSTR MAKEINTATOM(ATOM atom) {
  return reinterpret_cast<LPCWSTR>(static_cast<uintptr_t>(atom));
}
// The name behind a class name or atom; empty for an unknown atom.
std::u16string ResolveClassName(LPCWSTR class_name);

namespace win {

#if defined(VIREO_TESTING)
// Sends `message` to every top-level window that is not message-only, as
// the system's broadcasts go; the number of windows reached.
int BroadcastMessageForTesting(UINT message, WPARAM wparam, LPARAM lparam);
// The 31 system colours (indices 0 to 30) as `GetSysColor` answers them.
void SetSysColorForTesting(int index, COLORREF color);
#endif

// The colour a test set for `index`; false when none was set.
bool GetSysColorOverride(int index, COLORREF* color);

}  // namespace win

#endif  // PLATFORM_WIN_WINDOW_CLASS_H_
