#ifndef PLATFORM_WIN_NOTIFICATION_AREA_H_
#define PLATFORM_WIN_NOTIFICATION_AREA_H_

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/rpc.h"
#include "platform/win/window_world.h"
#include "platform/win/windows_types.h"

// The taskbar's notification area: icons are records keyed by (window, id),
// or by GUID when the request carries NIF_GUID. Nothing is drawn; every
// request is journalled whole. UI thread only.

inline constexpr DWORD NIM_ADD = 0;
inline constexpr DWORD NIM_MODIFY = 1;
inline constexpr DWORD NIM_DELETE = 2;
inline constexpr DWORD NIM_SETFOCUS = 3;

inline constexpr UINT NIF_MESSAGE = 0x1;
inline constexpr UINT NIF_ICON = 0x2;
inline constexpr UINT NIF_TIP = 0x4;
inline constexpr UINT NIF_INFO = 0x10;
inline constexpr UINT NIF_GUID = 0x20;

inline constexpr DWORD NIIF_NONE = 0;
inline constexpr DWORD NIIF_INFO = 1;
inline constexpr DWORD NIIF_WARNING = 2;
inline constexpr DWORD NIIF_ERROR = 3;
inline constexpr DWORD NIIF_USER = 4;
inline constexpr DWORD NIIF_NOSOUND = 0x10;
inline constexpr DWORD NIIF_LARGE_ICON = 0x20;
inline constexpr DWORD NIIF_RESPECT_QUIET_TIME = 0x80;

inline constexpr UINT WM_USER = 0x0400;
inline constexpr UINT WM_APP = 0x8000;
inline constexpr UINT NIN_BALLOONSHOW = WM_USER + 2;
inline constexpr UINT NIN_BALLOONHIDE = WM_USER + 3;
inline constexpr UINT NIN_BALLOONTIMEOUT = WM_USER + 4;
inline constexpr UINT NIN_BALLOONUSERCLICK = WM_USER + 5;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
inline constexpr UINT WM_MBUTTONDBLCLK = 0x0209;

struct NOTIFYICONDATAW {
  DWORD cbSize;
  HWND hWnd;
  UINT uID;
  UINT uFlags;
  UINT uCallbackMessage;
  HICON hIcon;
  WCHAR szTip[128];
  DWORD dwState;
  DWORD dwStateMask;
  WCHAR szInfo[256];
  union {
    UINT uTimeout;
    UINT uVersion;
  };
  WCHAR szInfoTitle[64];
  DWORD dwInfoFlags;
  GUID guidItem;
  HICON hBalloonIcon;
};
static_assert(sizeof(NOTIFYICONDATAW) == 976);
static_assert(offsetof(NOTIFYICONDATAW, guidItem) == 952);

struct NOTIFYICONIDENTIFIER {
  DWORD cbSize;
  HWND hWnd;
  UINT uID;
  GUID guidItem;
};
static_assert(sizeof(NOTIFYICONIDENTIFIER) == 40);

// Adding fails when the icon is present, the other requests when it is
// absent; a record whose `cbSize` is not 976 fails.
BOOL Shell_NotifyIconW(DWORD message, NOTIFYICONDATAW* data);
// The icon's rectangle in physical screen pixels, as a test set it; E_FAIL
// for an icon that is absent or when a test made it fail.
HRESULT Shell_NotifyIconGetRect(const NOTIFYICONIDENTIFIER* identifier,
                                RECT* rect);

namespace win {

// One icon as the area holds it.
struct NotifyIconState {
  HWND hwnd;
  UINT id;
  bool has_guid;
  GUID guid;
  UINT callback_message;
  HICON icon;
  std::u16string tip;
  std::u16string info_title;
  std::u16string info;
  DWORD info_flags;
  bool focused;
};
// One request, its record copied whole.
struct NotifyIconRequest {
  DWORD message;
  NOTIFYICONDATAW data;
  BOOL result;
};

#if defined(VIREO_TESTING)
// Icons present, oldest first.
std::vector<NotifyIconState> NotifyIconsForTesting();
// Every request made, oldest first.
const std::vector<NotifyIconRequest>& NotifyIconJournalForTesting();
void ClearNotifyIconJournalForTesting();
// The rectangle every present icon answers (physical pixels); none makes
// the query fail. None by default.
void SetNotifyIconRectForTesting(std::optional<RECT> rect);
// The next request (of any kind) fails.
void FailNextNotifyIconForTesting();
// The taskbar is re-created: the area forgets its icons, then the
// registered "TaskbarCreated" message is broadcast to top-level windows.
void RestartTaskbarForTesting();
// The user acts on the icon (window, id): its window hears the icon's
// callback message with (id, `mouse_message`). False when no such icon.
bool SendIconMessageForTesting(HWND hwnd, UINT id, UINT mouse_message);
void ResetNotificationAreaForTesting();
#endif  // defined(VIREO_TESTING)

}  // namespace win

#endif  // PLATFORM_WIN_NOTIFICATION_AREA_H_
