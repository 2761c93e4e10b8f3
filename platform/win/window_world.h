#ifndef PLATFORM_WIN_WINDOW_WORLD_H_
#define PLATFORM_WIN_WINDOW_WORLD_H_

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/win/windows_types.h"

// The window manager of this build: top-level windows are records (styles,
// owner, rectangles, placement, z-order, class, system menu, layered alpha,
// desktop-window-manager attributes, subclasses, posted messages) and every
// call is journalled. Nothing is drawn. Messages the system would send
// (activation, size and position changes) are sent synchronously to the
// window's procedure, as the system does for calls made on the window's own
// thread. UI thread only.

using LONG_PTR = intptr_t;
using ULONG_PTR = uintptr_t;
using UINT_PTR = uintptr_t;
using DWORD_PTR = uintptr_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using COLORREF = DWORD;
using ATOM = uint16_t;
struct HMENU__;
using HMENU = HMENU__*;
struct HBRUSH__;
using HBRUSH = HBRUSH__*;
using HGDIOBJ = void*;
struct HHOOK__;
using HHOOK = HHOOK__*;
struct HICON__;
using HICON = HICON__*;
struct HMONITOR__;
using HMONITOR = HMONITOR__*;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using SUBCLASSPROC =
    LRESULT (*)(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
using HOOKPROC = LRESULT (*)(int, WPARAM, LPARAM);

struct POINT {
  LONG x;
  LONG y;
};
struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};

// Styles.
inline constexpr DWORD WS_OVERLAPPED = 0x00000000;
inline constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
inline constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
inline constexpr DWORD WS_THICKFRAME = 0x00040000;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
inline constexpr DWORD WS_BORDER = 0x00800000;
inline constexpr DWORD WS_DLGFRAME = 0x00400000;
inline constexpr DWORD WS_CAPTION = 0x00C00000;
inline constexpr DWORD WS_MAXIMIZE = 0x01000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_MINIMIZE = 0x20000000;
inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_OVERLAPPEDWINDOW = WS_OVERLAPPED | WS_CAPTION |
                                             WS_SYSMENU | WS_THICKFRAME |
                                             WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
inline constexpr DWORD WS_EX_TOPMOST = 0x00000008;
inline constexpr DWORD WS_EX_TRANSPARENT = 0x00000020;
inline constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
inline constexpr DWORD WS_EX_LAYERED = 0x00080000;
inline constexpr DWORD WS_EX_NOACTIVATE = 0x08000000;

inline constexpr int GWL_STYLE = -16;
inline constexpr int GWL_EXSTYLE = -20;
inline constexpr int GWLP_USERDATA = -21;
inline constexpr int GWLP_HWNDPARENT = -8;
inline constexpr int GWLP_WNDPROC = -4;
inline constexpr int GCLP_HBRBACKGROUND = -10;

// `SetWindowPos`.
inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_NOACTIVATE = 0x0010;
inline constexpr UINT SWP_FRAMECHANGED = 0x0020;
inline constexpr UINT SWP_SHOWWINDOW = 0x0040;
inline constexpr UINT SWP_HIDEWINDOW = 0x0080;
inline constexpr UINT SWP_NOOWNERZORDER = 0x0200;
inline const HWND HWND_TOP = nullptr;
inline const HWND HWND_BOTTOM = reinterpret_cast<HWND>(1);
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(-1);
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(-2);

// `ShowWindow`.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_NORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_MAXIMIZE = 3;
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_SHOWMINNOACTIVE = 7;
inline constexpr int SW_SHOWNA = 8;
inline constexpr int SW_RESTORE = 9;

inline constexpr UINT GW_HWNDPREV = 3;

// Messages.
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_SIZE = 0x0005;
inline constexpr UINT WM_ACTIVATE = 0x0006;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUERYENDSESSION = 0x0011;
inline constexpr UINT WM_ENDSESSION = 0x0016;
inline constexpr UINT WM_SETTINGCHANGE = 0x001A;
// WM_SETICON's kinds of icon.
inline constexpr WPARAM ICON_SMALL = 0;
inline constexpr WPARAM ICON_BIG = 1;
inline constexpr UINT WM_GETMINMAXINFO = 0x0024;
inline constexpr UINT WM_GETOBJECT = 0x003D;
inline constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;
inline constexpr UINT WM_CONTEXTMENU = 0x007B;
inline constexpr UINT WM_SETICON = 0x0080;
inline constexpr UINT WM_NCCREATE = 0x0081;
inline constexpr UINT WM_NCCALCSIZE = 0x0083;
inline constexpr UINT WM_NCACTIVATE = 0x0086;
inline constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
inline constexpr UINT WM_NCRBUTTONDOWN = 0x00A4;
inline constexpr UINT WM_NCRBUTTONUP = 0x00A5;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_SYSCOMMAND = 0x0112;
inline constexpr UINT WM_INITMENU = 0x0116;
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_MBUTTONDOWN = 0x0207;
inline constexpr UINT WM_PARENTNOTIFY = 0x0210;
inline constexpr UINT WM_SIZING = 0x0214;
inline constexpr UINT WM_MOVING = 0x0216;
inline constexpr UINT WM_EXITSIZEMOVE = 0x0232;
inline constexpr UINT WM_MOUSELEAVE = 0x02A3;
inline constexpr UINT WM_APPCOMMAND = 0x0319;
inline constexpr UINT WM_DWMCOLORIZATIONCOLORCHANGED = 0x0320;
constexpr uint16_t LOWORD(uintptr_t value) {
  return static_cast<uint16_t>(value & 0xFFFF);
}
constexpr uint16_t HIWORD(uintptr_t value) {
  return static_cast<uint16_t>((value >> 16) & 0xFFFF);
}
inline constexpr LONG OBJID_CLIENT = -4;
// Non-client hit-test codes.
inline constexpr int HTNOWHERE = 0;
inline constexpr int HTCLIENT = 1;
inline constexpr int HTCAPTION = 2;
inline constexpr int HTMINBUTTON = 8;
inline constexpr int HTMAXBUTTON = 9;
inline constexpr int HTLEFT = 10;
inline constexpr int HTRIGHT = 11;
inline constexpr int HTTOP = 12;
inline constexpr int HTTOPLEFT = 13;
inline constexpr int HTTOPRIGHT = 14;
inline constexpr int HTBOTTOM = 15;
inline constexpr int HTBOTTOMLEFT = 16;
inline constexpr int HTBOTTOMRIGHT = 17;
inline constexpr int HTBORDER = 18;
inline constexpr int HTCLOSE = 20;
inline constexpr LPARAM ENDSESSION_CLOSEAPP = 0x1;
inline constexpr LPARAM ENDSESSION_CRITICAL = 0x40000000;
inline constexpr LPARAM ENDSESSION_LOGOFF = 0x80000000;
inline constexpr WPARAM SIZE_RESTORED = 0;
inline constexpr WPARAM SIZE_MINIMIZED = 1;
inline constexpr WPARAM SIZE_MAXIMIZED = 2;
inline constexpr WPARAM WA_INACTIVE = 0;
inline constexpr WPARAM WA_ACTIVE = 1;
inline constexpr UINT SC_SIZE = 0xF000;
inline constexpr UINT SC_MOVE = 0xF010;
inline constexpr UINT SC_MINIMIZE = 0xF020;
inline constexpr UINT SC_MAXIMIZE = 0xF030;
inline constexpr UINT SC_CLOSE = 0xF060;
inline constexpr UINT SC_RESTORE = 0xF120;

// The system menu.
inline constexpr UINT MF_BYCOMMAND = 0x0000;
inline constexpr UINT MF_ENABLED = 0x0000;
inline constexpr UINT MF_GRAYED = 0x0001;
inline constexpr UINT MF_DISABLED = 0x0002;
inline constexpr UINT MFS_GRAYED = 0x0003;
inline constexpr UINT MFS_DISABLED = MFS_GRAYED;
inline constexpr UINT MIIM_STATE = 0x0001;
struct MENUITEMINFOW {
  UINT cbSize;
  UINT fMask;
  UINT fType;
  UINT fState;
  UINT wID;
  HMENU hSubMenu;
  void* hbmpChecked;
  void* hbmpUnchecked;
  ULONG_PTR dwItemData;
  LPWSTR dwTypeData;
  UINT cch;
  void* hbmpItem;
};
static_assert(sizeof(MENUITEMINFOW) == 80);

struct WINDOWPLACEMENT {
  UINT length;
  UINT flags;
  UINT showCmd;
  POINT ptMinPosition;
  POINT ptMaxPosition;
  RECT rcNormalPosition;
};
static_assert(sizeof(WINDOWPLACEMENT) == 44);

struct MINMAXINFO {
  POINT ptReserved;
  POINT ptMaxSize;
  POINT ptMaxPosition;
  POINT ptMinTrackSize;
  POINT ptMaxTrackSize;
};

inline constexpr DWORD FLASHW_STOP = 0;
inline constexpr DWORD FLASHW_ALL = 3;
struct FLASHWINFO {
  UINT cbSize;
  HWND hwnd;
  DWORD dwFlags;
  UINT uCount;
  DWORD dwTimeout;
};
static_assert(sizeof(FLASHWINFO) == 32);

inline constexpr DWORD LWA_ALPHA = 0x2;

// System metrics and colours.
inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
inline constexpr int SM_CYCAPTION = 4;
inline constexpr int SM_CXICON = 11;
inline constexpr int SM_CXFRAME = 32;
inline constexpr int SM_CXSMICON = 49;
inline constexpr int SM_CXSIZEFRAME = SM_CXFRAME;
inline constexpr int SM_CXPADDEDBORDER = 92;
inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_WINDOWFRAME = 6;
inline constexpr int COLOR_MENUTEXT = 7;
inline constexpr int COLOR_BTNFACE = 15;
inline constexpr int COLOR_BTNTEXT = 18;

// Hooks.
inline constexpr int WH_MOUSE_LL = 14;
inline constexpr int HC_ACTION = 0;
struct MSLLHOOKSTRUCT {
  POINT pt;
  DWORD mouseData;
  DWORD flags;
  DWORD time;
  ULONG_PTR dwExtraInfo;
};

// The desktop window manager.
inline constexpr DWORD DWMWA_CAPTION_BUTTON_BOUNDS = 5;
inline constexpr DWORD DWMWA_USE_IMMERSIVE_DARK_MODE = 20;
inline constexpr DWORD DWMWA_WINDOW_CORNER_PREFERENCE = 33;
inline constexpr DWORD DWMWA_BORDER_COLOR = 34;
inline constexpr DWORD DWMWA_CAPTION_COLOR = 35;
inline constexpr DWORD DWMWA_SYSTEMBACKDROP_TYPE = 38;
inline constexpr DWORD DWMWCP_DONOTROUND = 1;
inline constexpr DWORD DWMWCP_ROUND = 2;
inline constexpr DWORD DWMWA_COLOR_DEFAULT = 0xFFFFFFFF;
inline constexpr DWORD DWMWA_COLOR_NONE = 0xFFFFFFFE;
struct MARGINS {
  int cxLeftWidth;
  int cxRightWidth;
  int cyTopHeight;
  int cyBottomHeight;
};

// Monitors.
inline constexpr DWORD MONITOR_DEFAULTTONEAREST = 2;
struct MONITORINFO {
  DWORD cbSize;
  RECT rcMonitor;
  RECT rcWork;
  DWORD dwFlags;
};

// What WM_NCCREATE carries: the creation's arguments, `lpCreateParams`
// being the last one.
struct CREATESTRUCTW {
  void* lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCWSTR lpszName;
  LPCWSTR lpszClass;
  DWORD dwExStyle;
};

// Sends WM_NCCREATE to the procedure of a registered class.
HWND CreateWindowExW(DWORD ex_style,
                     LPCWSTR class_name,
                     LPCWSTR title,
                     DWORD style,
                     int x,
                     int y,
                     int width,
                     int height,
                     HWND owner,
                     HMENU menu,
                     HINSTANCE instance,
                     void* param);
// Sends WM_DESTROY, then forgets the window.
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
// The title the window's record keeps.
BOOL SetWindowTextW(HWND hwnd, LPCWSTR text);
LONG_PTR GetWindowLongPtrW(HWND hwnd, int index);
// The previous value; 0 for a window that does not exist.
LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value);
ULONG_PTR GetClassLongPtrW(HWND hwnd, int index);
ULONG_PTR SetClassLongPtrW(HWND hwnd, int index, LONG_PTR value);
// Moves, sizes, re-stacks or shows the window as `flags` say; a changed
// position or size sends WM_WINDOWPOSCHANGED.
BOOL SetWindowPos(HWND hwnd,
                  HWND insert_after,
                  int x,
                  int y,
                  int width,
                  int height,
                  UINT flags);
// Applies a show command; a change of the minimized or maximized state
// sends WM_SIZE with its kind.
BOOL ShowWindow(HWND hwnd, int command);
BOOL IsWindowVisible(HWND hwnd);
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowEnabled(HWND hwnd);
HWND GetWindow(HWND hwnd, UINT command);
// The top-level window of that class made first; null when none.
HWND FindWindowW(LPCWSTR class_name, LPCWSTR title);
BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement);
// Asks the window for its size limits (WM_GETMINMAXINFO), keeps the normal
// position and applies the show command.
BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement);
BOOL GetWindowRect(HWND hwnd, RECT* rect);
// The client area: the window rectangle less the frame of the window's
// styles at its monitor's scale, from (0, 0).
BOOL GetClientRect(HWND hwnd, RECT* rect);
BOOL ScreenToClient(HWND hwnd, POINT* point);
BOOL PtInRect(const RECT* rect, POINT point);
// Grows `rect` by the frame of those styles at 96 dots per inch.
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD ex_style);
BOOL AdjustWindowRectExForDpi(RECT* rect,
                              DWORD style,
                              BOOL menu,
                              DWORD ex_style,
                              UINT dpi);
UINT GetDpiForWindow(HWND hwnd);
// Makes the window the active one; the previous one hears WM_ACTIVATE
// with WA_INACTIVE, the new one with WA_ACTIVE.
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
// The window the user works in: the active one on this build.
HWND GetForegroundWindow();
// Calls the window's procedure (through its subclasses) now.
LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
// Queues the message on the window's record (see `PostedMessagesForTesting`).
BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
// The default handling: the frame of WM_NCCALCSIZE, the system menu's
// commands of WM_SYSCOMMAND (a greyed close item closes nothing), and
// WM_CLOSE destroying the window. Every call is kept in its own journal
// (see `DefWindowProcJournalForTesting`); other messages answer 0 or the
// result a test set.
LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
UINT RegisterWindowMessageW(LPCWSTR name);

HMENU GetSystemMenu(HWND hwnd, BOOL revert);
// The previous state of the item, or -1 when there is no such item.
DWORD EnableMenuItem(HMENU menu, UINT item, UINT enable);
BOOL GetMenuItemInfoW(HMENU menu,
                      UINT item,
                      BOOL by_position,
                      MENUITEMINFOW* info);

DWORD GetSysColor(int index);
int GetSystemMetrics(int index);
int GetSystemMetricsForDpi(int index, UINT dpi);

BOOL FlashWindowEx(const FLASHWINFO* info);
BOOL SetLayeredWindowAttributes(HWND hwnd,
                                COLORREF key,
                                uint8_t alpha,
                                DWORD flags);
HBRUSH CreateSolidBrush(COLORREF color);
BOOL DeleteObject(HGDIOBJ object);
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);

HRESULT DwmSetWindowAttribute(HWND hwnd,
                              DWORD attribute,
                              const void* value,
                              DWORD size);
HRESULT DwmExtendFrameIntoClientArea(HWND hwnd, const MARGINS* margins);
// Answers the caption-button bounds (a `RECT` in the window's physical
// pixels, from its top-left corner) of a window a test gave them; fails
// otherwise.
// Display affinity: whether captures of the screen show the window.
inline constexpr DWORD WDA_NONE = 0;
inline constexpr DWORD WDA_EXCLUDEFROMCAPTURE = 0x11;
BOOL SetWindowDisplayAffinity(HWND hwnd, DWORD affinity);
BOOL GetWindowDisplayAffinity(HWND hwnd, DWORD* affinity);

HRESULT DwmGetWindowAttribute(HWND hwnd,
                              DWORD attribute,
                              void* value,
                              DWORD size);

BOOL SetWindowSubclass(HWND hwnd,
                       SUBCLASSPROC procedure,
                       UINT_PTR id,
                       DWORD_PTR data);
BOOL RemoveWindowSubclass(HWND hwnd, SUBCLASSPROC procedure, UINT_PTR id);
// Passes the message on to the next subclass, and finally to the window's
// procedure.
LRESULT DefSubclassProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

HHOOK SetWindowsHookExW(int kind,
                        HOOKPROC procedure,
                        HINSTANCE module,
                        DWORD thread_id);
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wparam, LPARAM lparam);
BOOL UnhookWindowsHookEx(HHOOK hook);

HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags);
HMONITOR MonitorFromPoint(POINT point, DWORD flags);
HMONITOR MonitorFromRect(const RECT* rect, DWORD flags);
BOOL GetMonitorInfoW(HMONITOR monitor, MONITORINFO* info);
UINT GetDpiForMonitor(HMONITOR monitor);

// The shell's taskbar list.
class ITaskbarList {
 public:
  virtual HRESULT HrInit() = 0;
  virtual HRESULT AddTab(HWND hwnd) = 0;
  virtual HRESULT DeleteTab(HWND hwnd) = 0;
  virtual ULONG Release() = 0;

 protected:
  virtual ~ITaskbarList() = default;
};
// Makes the taskbar list (the in-process server of CLSID_TaskbarList).
HRESULT CreateTaskbarList(ITaskbarList** out);

// Whether the window is arranged (snapped) by the system: present on this
// build as the optional user32 lookup `GetArrangedWindowQuery` answers.
using IsWindowArrangedFunction = BOOL (*)(HWND);
IsWindowArrangedFunction GetArrangedWindowQuery();

namespace win {

// Test controls. Each reads or scripts the window world.

// One monitor: physical rectangles and dots per inch (96 is scale 1.0).
struct MonitorSpec {
  RECT bounds;
  RECT work_area;
  UINT dpi = 96;
};
// Replaces the monitors; the first is the primary one. One monitor of
// 1920 x 1080 at 96 dots per inch (work area 1920 x 1040) by default.
void SetMonitorsForTesting(const std::vector<MonitorSpec>& monitors);
std::vector<MonitorSpec> GetMonitorsForTesting();

struct SubclassRecord {
  SUBCLASSPROC procedure;
  UINT_PTR id;
  DWORD_PTR data;
};
struct PostedMessage {
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
};
// Everything the world keeps of one window.
struct WindowRecord {
  std::u16string class_name;
  std::u16string title;
  DWORD style = 0;
  DWORD ex_style = 0;
  HWND owner = nullptr;
  bool enabled = true;
  RECT rect{};
  UINT show_command = SW_NORMAL;
  RECT normal_rect{};
  HBRUSH class_brush = nullptr;
  std::map<UINT, UINT> system_menu;  // Item id to state.
  std::optional<uint8_t> layered_alpha;
  std::map<DWORD, DWORD> dwm_attributes;
  std::optional<MARGINS> frame_margins;
  std::optional<RECT> caption_button_bounds;
  DWORD display_affinity = WDA_NONE;
  std::vector<SubclassRecord> subclasses;
  std::vector<PostedMessage> posted;
  bool in_taskbar = true;
  int invalidations = 0;
  WNDPROC procedure = nullptr;
  LONG_PTR user_data = 0;
  // Set by WM_SETICON.
  HICON big_icon = nullptr;
  HICON small_icon = nullptr;
};
// The record of a live window; null for any other handle.
const WindowRecord* GetWindowRecordForTesting(HWND hwnd);
// Every live top-level window, topmost first.
std::vector<HWND> GetZOrderForTesting();
// Sends `message` to the window as the system would.
LRESULT InjectMessageForTesting(HWND hwnd,
                                UINT message,
                                WPARAM wparam,
                                LPARAM lparam);
// Moves the window as a user would (WM_WINDOWPOSCHANGED follows).
void MoveWindowForTesting(HWND hwnd, const RECT& rect);
// Delivers a low-level mouse move at a screen point to the installed hooks;
// false when none is installed.
bool DeliverMouseMoveForTesting(POINT point);
// As above for any low-level mouse message (a button, the wheel).
bool DeliverMouseInputForTesting(UINT message, POINT point);
int InstalledMouseHookCountForTesting();
// The calls made to the world, oldest first, each "Name(arguments)".
const std::vector<std::string>& WindowJournalForTesting();
void ClearWindowJournalForTesting();
#if defined(VIREO_TESTING)
// One call of `DefWindowProcW`.
struct DefWindowProcCall {
  HWND hwnd;
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
};
// The calls of `DefWindowProcW`, oldest first, whatever the handle: at
// least the newest 16384.
const std::vector<DefWindowProcCall>& DefWindowProcJournalForTesting();
void ClearDefWindowProcJournalForTesting();
// What `DefWindowProcW` answers for `message` where it has no handling of
// its own (0 unless set; the reset forgets it).
void SetDefWindowProcResultForTesting(UINT message, LRESULT result);
#endif
// The bounds the window manager gives for the window's own caption buttons.
void SetCaptionButtonBoundsForTesting(HWND hwnd, const RECT& bounds);
// Makes the next taskbar-list creation fail.
void FailNextTaskbarListForTesting();
// Whether the arranged-window query exists, and what it answers.
void SetArrangedWindowQueryForTesting(bool present, bool arranged);
// Makes a top-level window of `class_name` (a reference window other
// windows may be placed behind).
HWND CreateReferenceWindowForTesting(const std::u16string& class_name);
// How many window procedures are running now (0 outside message dispatch).
int DispatchDepthForTesting();
// Forgets every window, monitor change and journal entry.
void ResetWindowWorldForTesting();

}  // namespace win

#endif  // PLATFORM_WIN_WINDOW_WORLD_H_
