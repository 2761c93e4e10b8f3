/*
 * Logs each foreground request and answers it from a switch and the window's liveness; the shared
 * state is never freed.
 */
#include "platform/win/foreground_window.h"

namespace {

struct Foreground {
  bool allowed = true;
  std::vector<HWND> requests;
};

Foreground& GetForeground() {
  static Foreground* foreground = new Foreground;
  return *foreground;
}

}  // namespace

BOOL SetForegroundWindow(HWND hwnd) {
  // Logged before the check, so refused requests and dead windows are listed too.
  GetForeground().requests.push_back(hwnd);
  return GetForeground().allowed && IsWindow(hwnd) ? TRUE : FALSE;
}

namespace win {

#if defined(VIREO_TESTING)
void SetForegroundAllowedForTesting(bool allowed) {
  GetForeground().allowed = allowed;
}

const std::vector<HWND>& ForegroundRequestsForTesting() {
  return GetForeground().requests;
}
#endif

}  // namespace win
