/*
 * Keeps the notification area as a list of icon records in one shared Area. A request is checked
 * and applied to that list, then journalled together with its result, whether it succeeded or not.
 * Requests and rectangle queries find their icon through the same lookup, by GUID or by window and
 * id. The testing functions read or change the same Area, and can also send an icon's callback
 * message to its window.
 */
#include "platform/win/notification_area.h"

#include <algorithm>
#include <iterator>

#include "platform/win/window_class.h"

namespace {

struct Area {
  std::vector<win::NotifyIconState> icons;
  std::vector<win::NotifyIconRequest> journal;
  std::optional<RECT> rect;
  bool fail_next = false;
};

Area& GetArea() {
  // Allocated once and not deleted, so it stays usable while other statics are destroyed at exit.
  static Area* area = new Area;
  return *area;
}

std::u16string ReadText(const WCHAR* text, size_t capacity) {
  // The arrays have a fixed size and may be filled without a NUL; the search then stops at
  // `capacity` instead of reading on.
  const WCHAR* end = std::find(text, text + capacity, u'\0');
  return std::u16string(text, end);
}

// The icon a request names: by GUID when it carries one.
std::vector<win::NotifyIconState>::iterator FindIcon(HWND hwnd,
                                                     UINT id,
                                                     bool by_guid,
                                                     const GUID& guid) {
  auto& icons = GetArea().icons;
  return std::find_if(
      icons.begin(), icons.end(), [&](const win::NotifyIconState& icon) {
        if (by_guid) {
          // The window and id play no part here, so a request from another window with the same
          // GUID reaches the same icon.
          return icon.has_guid && icon.guid == guid;
        }
        // An icon added with a GUID is not found by window and id, even when both match.
        return !icon.has_guid && icon.hwnd == hwnd && icon.id == id;
      });
}

// Copies only the fields whose flags are set. A modify with NIF_ICON | NIF_TIP (0x6) replaces the
// icon and tip and leaves the callback message and balloon text as they were.
void ApplyFields(const NOTIFYICONDATAW& data, win::NotifyIconState* icon) {
  if (data.uFlags & NIF_MESSAGE) {
    icon->callback_message = data.uCallbackMessage;
  }
  if (data.uFlags & NIF_ICON) {
    icon->icon = data.hIcon;
  }
  if (data.uFlags & NIF_TIP) {
    icon->tip = ReadText(data.szTip, std::size(data.szTip));
  }
  // The title, text and flags of the balloon change together; empty strings under NIF_INFO clear
  // the old text.
  if (data.uFlags & NIF_INFO) {
    icon->info_title = ReadText(data.szInfoTitle, std::size(data.szInfoTitle));
    icon->info = ReadText(data.szInfo, std::size(data.szInfo));
    icon->info_flags = data.dwInfoFlags;
  }
}

BOOL Apply(DWORD message, const NOTIFYICONDATAW& data) {
  if (data.cbSize != sizeof(NOTIFYICONDATAW)) {
    return FALSE;
  }
  if (GetArea().fail_next) {
    // Used up by one request. A request with the wrong size has already returned, so it leaves the
    // pending failure for the next one.
    GetArea().fail_next = false;
    return FALSE;
  }
  const bool by_guid = (data.uFlags & NIF_GUID) != 0;
  auto it = FindIcon(data.hWnd, data.uID, by_guid, data.guidItem);
  const bool present = it != GetArea().icons.end();
  switch (message) {
    case NIM_ADD: {
      if (present) {
        return FALSE;
      }
      // Value-initialised, so fields the request does not flag start as zero, null or empty.
      win::NotifyIconState icon{};
      icon.hwnd = data.hWnd;
      icon.id = data.uID;
      icon.has_guid = by_guid;
      icon.guid = by_guid ? data.guidItem : GUID{};
      ApplyFields(data, &icon);
      GetArea().icons.push_back(std::move(icon));
      return TRUE;
    }
    case NIM_MODIFY:
      if (!present) {
        return FALSE;
      }
      ApplyFields(data, &*it);
      return TRUE;
    case NIM_DELETE:
      if (!present) {
        return FALSE;
      }
      GetArea().icons.erase(it);
      return TRUE;
    case NIM_SETFOCUS:
      if (!present) {
        return FALSE;
      }
      it->focused = true;
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

BOOL Shell_NotifyIconW(DWORD message, NOTIFYICONDATAW* data) {
  if (!data) {
    return FALSE;
  }
  const BOOL result = Apply(message, *data);
  // The record is copied after the request is applied, so the entry carries its result. A null
  // `data` returned earlier and leaves no entry.
  GetArea().journal.push_back({message, *data, result});
  return result;
}

HRESULT Shell_NotifyIconGetRect(const NOTIFYICONIDENTIFIER* identifier,
                                RECT* rect) {
  if (!identifier || !rect ||
      identifier->cbSize != sizeof(NOTIFYICONIDENTIFIER)) {
    return E_INVALIDARG;
  }
  // The identifier has no flags, so a non-null GUID is what selects the lookup by GUID; otherwise
  // window and id are used.
  const bool by_guid = identifier->guidItem != GUID_NULL;
  if (FindIcon(identifier->hWnd, identifier->uID, by_guid,
               identifier->guidItem) == GetArea().icons.end() ||
      !GetArea().rect) {
    return E_FAIL;
  }
  *rect = *GetArea().rect;
  return S_OK;
}

#if defined(VIREO_TESTING)
namespace win {

std::vector<NotifyIconState> NotifyIconsForTesting() {
  return GetArea().icons;
}

// A reference to the live journal: later requests extend it and a reset empties it, so copy what
// must outlast them.
const std::vector<NotifyIconRequest>& NotifyIconJournalForTesting() {
  return GetArea().journal;
}

void ClearNotifyIconJournalForTesting() {
  GetArea().journal.clear();
}

void SetNotifyIconRectForTesting(std::optional<RECT> rect) {
  GetArea().rect = rect;
}

void FailNextNotifyIconForTesting() {
  GetArea().fail_next = true;
}

void RestartTaskbarForTesting() {
  // Cleared before the broadcast, so a window that adds its icon again on hearing the message is
  // not refused as already present.
  GetArea().icons.clear();
  BroadcastMessageForTesting(RegisterWindowMessageW(u"TaskbarCreated"), 0, 0);
}

bool SendIconMessageForTesting(HWND hwnd, UINT id, UINT mouse_message) {
  for (const NotifyIconState& icon : GetArea().icons) {
    if (icon.hwnd == hwnd && icon.id == id) {
      // Copied out first: the window may add or delete icons while handling the message, which can
      // invalidate `icon`. Returning straight after the send keeps the loop off the changed list
      // too.
      const UINT callback = icon.callback_message;
      SendMessageW(hwnd, callback, id, mouse_message);
      return true;
    }
  }
  return false;
}

void ResetNotificationAreaForTesting() {
  GetArea() = Area();
}

}  // namespace win
#endif  // defined(VIREO_TESTING)
