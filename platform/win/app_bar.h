#ifndef PLATFORM_WIN_APP_BAR_H_
#define PLATFORM_WIN_APP_BAR_H_

#include <string>
#include <vector>

#include "platform/win/window_world.h"
#include "platform/win/windows_types.h"

// Application bars (the taskbar among them) and the pointer's position.
// The shell's answers are state a test sets; any thread may ask.

inline constexpr DWORD ABM_GETSTATE = 4;
inline constexpr DWORD ABM_GETTASKBARPOS = 5;
inline constexpr DWORD ABM_GETAUTOHIDEBAR = 7;
inline constexpr UINT ABE_LEFT = 0;
inline constexpr UINT ABE_TOP = 1;
inline constexpr UINT ABE_RIGHT = 2;
inline constexpr UINT ABE_BOTTOM = 3;
inline constexpr UINT ABS_AUTOHIDE = 1;
// The taskbar's window class.
inline constexpr char16_t kTaskbarWindowClass[] = u"Shell_TrayWnd";

struct APPBARDATA {
  DWORD cbSize;
  HWND hWnd;
  UINT uCallbackMessage;
  UINT uEdge;
  RECT rc;
  LPARAM lParam;
};
static_assert(sizeof(APPBARDATA) == 48);

// ABM_GETAUTOHIDEBAR answers the auto-hiding bar's window on `uEdge` (null
// for none); ABM_GETSTATE the taskbar's state bits; ABM_GETTASKBARPOS
// fills `uEdge` and `rc` with the taskbar's place. 0 for a record whose
// `cbSize` is not 48 and for any other message.
UINT_PTR SHAppBarMessage(DWORD message, APPBARDATA* data);

BOOL GetCursorPos(POINT* point);

namespace win {

// What the shell knows of its application bars.
struct AppBarState {
  // The auto-hiding bar's window per edge (ABE_LEFT to ABE_BOTTOM).
  HWND autohide_bars[4] = {nullptr, nullptr, nullptr, nullptr};
  UINT taskbar_state = 0;
  UINT taskbar_edge = ABE_BOTTOM;
  RECT taskbar_rect{};
};
void SetAppBarStateForTesting(const AppBarState& state);
void SetCursorPosForTesting(POINT point);
// Every app-bar message, "SHAppBarMessage(message, edge, window)", oldest
// first.
std::vector<std::string> AppBarJournalForTesting();
// Back to no bars, no journal and the pointer at (0, 0).
void ResetAppBarsForTesting();

}  // namespace win

#endif  // PLATFORM_WIN_APP_BAR_H_
