/*
 * Answers taskbar and pointer queries from one in-memory record instead of a real shell. Tests
 * fill that record through the setters, and `SHAppBarMessage` and `GetCursorPos` read it back.
 * Each function holds the same mutex while it touches the record, so calls may come from different
 * threads.
 */
#include "platform/win/app_bar.h"

#include <mutex>

#include "platform/base/no_destructor.h"

namespace {

struct Shell {
  std::mutex lock;
  win::AppBarState state;
  POINT cursor{0, 0};
  std::vector<std::string> journal;
};

Shell& GetShell() {
  static base::NoDestructor<Shell> shell;
  return *shell;
}

}  // namespace

UINT_PTR SHAppBarMessage(DWORD message, APPBARDATA* data) {
  Shell& shell = GetShell();
  std::lock_guard<std::mutex> hold(shell.lock);
  if (!data || data->cbSize != sizeof(APPBARDATA)) {
    return 0;
  }
  // Logged before the switch, so unsupported messages are recorded too, while a record refused
  // above leaves no entry. The edge is the caller's, before ABM_GETTASKBARPOS overwrites it:
  // message 7 on edge 3 with a null window gives "SHAppBarMessage(7, 3, 0)".
  shell.journal.push_back(
      "SHAppBarMessage(" + std::to_string(message) + ", " +
      std::to_string(data->uEdge) + ", " +
      std::to_string(reinterpret_cast<uintptr_t>(data->hWnd)) + ")");
  switch (message) {
    case ABM_GETAUTOHIDEBAR:
      // The edge indexes a four-element array; being unsigned, it needs only the upper check, so
      // edge 4 answers 0.
      return data->uEdge <= ABE_BOTTOM
                 ? reinterpret_cast<UINT_PTR>(
                       shell.state.autohide_bars[data->uEdge])
                 : 0;
    case ABM_GETSTATE:
      return shell.state.taskbar_state;
    case ABM_GETTASKBARPOS:
      data->uEdge = shell.state.taskbar_edge;
      data->rc = shell.state.taskbar_rect;
      return TRUE;
    default:
      return 0;
  }
}

BOOL GetCursorPos(POINT* point) {
  if (!point) {
    return FALSE;
  }
  Shell& shell = GetShell();
  std::lock_guard<std::mutex> hold(shell.lock);
  *point = shell.cursor;
  return TRUE;
}

namespace win {

void SetAppBarStateForTesting(const AppBarState& state) {
  Shell& shell = GetShell();
  std::lock_guard<std::mutex> hold(shell.lock);
  shell.state = state;
}

void SetCursorPosForTesting(POINT point) {
  Shell& shell = GetShell();
  std::lock_guard<std::mutex> hold(shell.lock);
  shell.cursor = point;
}

std::vector<std::string> AppBarJournalForTesting() {
  Shell& shell = GetShell();
  std::lock_guard<std::mutex> hold(shell.lock);
  return shell.journal;
}

void ResetAppBarsForTesting() {
  Shell& shell = GetShell();
  std::lock_guard<std::mutex> hold(shell.lock);
  shell.state = AppBarState();
  shell.cursor = {0, 0};
  shell.journal.clear();
}

}  // namespace win
