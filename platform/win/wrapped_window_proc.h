#ifndef PLATFORM_WIN_WRAPPED_WINDOW_PROC_H_
#define PLATFORM_WIN_WRAPPED_WINDOW_PROC_H_

#include "platform/win/window_class.h"

namespace base::win {

// Fills a class record for `window_proc` under the running module's
// instance.
void InitializeWindowClass(LPCWSTR class_name,
                           WNDPROC window_proc,
                           UINT style,
                           int class_extra,
                           int window_extra,
                           void* cursor,
                           HBRUSH background,
                           LPCWSTR menu_name,
                           void* large_icon,
                           void* small_icon,
                           WNDCLASSEXW* class_out);

// Runs a window procedure inside the frame that would catch a structured
// exception; this build raises none, so it is a plain call.
template <WNDPROC procedure>
LRESULT WrappedWindowProc(HWND hwnd,
                          UINT message,
                          WPARAM wparam,
                          LPARAM lparam) {
  return procedure(hwnd, message, wparam, lparam);
}

}  // namespace base::win

#endif  // PLATFORM_WIN_WRAPPED_WINDOW_PROC_H_
