/*
 * Keeps one table of window classes and of the system colours tests have set. A class is stored
 * under its name with an atom and a procedure; lookup and removal pass through ResolveClassName,
 * which turns a name or an atom into that key. Broadcasts walk the window world's z-order instead.
 * Nothing here locks, so callers have to stay on one thread.
 */
#include "platform/win/window_class.h"

#include <array>
#include <map>
#include <optional>
#include <string>

#include "platform/win/last_error.h"

namespace {

struct ClassTable {
  std::map<std::u16string, std::pair<ATOM, WNDPROC>> classes;
  ATOM next_atom = 0xC000;
  // Optional, so a colour set to 0 (black) still counts as set.
  std::array<std::optional<COLORREF>, 31> colors;
};

ClassTable& Table() {
  static ClassTable* table = new ClassTable;
  return *table;
}

}  // namespace

ATOM RegisterClassExW(const WNDCLASSEXW* record) {
  // These cases leave the last error as it was.
  if (!record || !record->lpszClassName || !record->lpfnWndProc) {
    return 0;
  }
  auto [it, added] = Table().classes.try_emplace(
      record->lpszClassName, Table().next_atom, record->lpfnWndProc);
  if (!added) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  // Advances only after a successful insert: the first class gets 0xC000, the next 0xC001, and a
  // refused duplicate uses up none.
  return Table().next_atom++;
}

WNDPROC GetRegisteredClassProcedure(LPCWSTR class_name) {
  if (!class_name) {
    return nullptr;
  }
  auto it = Table().classes.find(ResolveClassName(class_name));
  return it == Table().classes.end() ? nullptr : it->second.second;
}

BOOL UnregisterClassW(LPCWSTR class_name, HINSTANCE /*instance*/) {
  if (!class_name) {
    return FALSE;
  }
  return Table().classes.erase(ResolveClassName(class_name)) ? TRUE : FALSE;
}

std::u16string ResolveClassName(LPCWSTR class_name) {
  if (!class_name) {
    return std::u16string();
  }
  const auto value = reinterpret_cast<uintptr_t>(class_name);
  // Atoms fit in 16 bits, so a larger value is a real pointer to a name, returned whether or not
  // it is registered.
  if (value > 0xFFFF) {
    return class_name;
  }
  for (const auto& [name, entry] : Table().classes) {
    if (entry.first == value) {
      return name;
    }
  }
  return std::u16string();
}

namespace win {

#if defined(VIREO_TESTING)
int BroadcastMessageForTesting(UINT message, WPARAM wparam, LPARAM lparam) {
  int reached = 0;
  for (HWND hwnd : GetZOrderForTesting()) {
    const WindowRecord* record = GetWindowRecordForTesting(hwnd);
    if (!record || record->owner == HWND_MESSAGE) {
      continue;
    }
    SendMessageW(hwnd, message, wparam, lparam);
    ++reached;
  }
  return reached;
}

void SetSysColorForTesting(int index, COLORREF color) {
  if (index >= 0 && index < static_cast<int>(Table().colors.size())) {
    Table().colors[index] = color;
  }
}
#endif

bool GetSysColorOverride(int index, COLORREF* color) {
  if (index < 0 || index >= static_cast<int>(Table().colors.size()) ||
      !Table().colors[index]) {
    return false;
  }
  *color = *Table().colors[index];
  return true;
}

}  // namespace win
