/*
 * Fills a window class record from the caller's parts and adds the two fields the caller does not
 * pass: the record's size and the running module's instance.
 */
#include "platform/win/wrapped_window_proc.h"

#include "platform/win/task_dialog.h"

namespace base::win {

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
                           WNDCLASSEXW* class_out) {
  *class_out = {};
  // Windows tells the record's version by this size, and registering a class fails without it.
  class_out->cbSize = sizeof(WNDCLASSEXW);
  class_out->style = style;
  class_out->lpfnWndProc = window_proc;
  class_out->cbClsExtra = class_extra;
  class_out->cbWndExtra = window_extra;
  class_out->hInstance = GetModuleHandleW(nullptr);
  class_out->hIcon = large_icon;
  class_out->hCursor = cursor;
  class_out->hbrBackground = background;
  // The menu and class names are kept as pointers, not copied, so both texts must live until the
  // class is registered.
  class_out->lpszMenuName = menu_name;
  class_out->lpszClassName = class_name;
  class_out->hIconSm = small_icon;
}

}  // namespace base::win
