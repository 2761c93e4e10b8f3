/*
 * Combines two sources into one idle state: the lock flag, which wins when set, and otherwise the
 * seconds since the last input measured against the caller's threshold.
 */
#include "platform/ui/base/idle/idle.h"

#include <atomic>

#include "platform/win/last_input.h"

namespace ui {
namespace {

std::atomic<bool> g_locked{false};

}  // namespace

int CalculateIdleTime() {
  LASTINPUTINFO info = {};
  info.cbSize = sizeof(info);
  if (!GetLastInputInfo(&info)) {
    return 0;
  }
  // Unsigned arithmetic carries the tick count across its wrap.
  const DWORD elapsed_ms = GetTickCount() - info.dwTime;
  // The division drops the remainder: a last input at tick 0xFFFFFF00 read at tick 0x00000F00
  // gives 0x1000, so 4096 ms count as 4 seconds.
  return static_cast<int>(elapsed_ms / 1000);
}

IdleState CalculateIdleState(int idle_threshold) {
  if (CheckIdleStateIsLocked()) {
    return IDLE_STATE_LOCKED;
  }
  return CalculateIdleTime() >= idle_threshold ? IDLE_STATE_IDLE
                                               : IDLE_STATE_ACTIVE;
}

bool CheckIdleStateIsLocked() {
  return g_locked.load();
}

#if defined(VIREO_TESTING)
void SetSessionLockedForTesting(bool locked) {
  g_locked = locked;
}
#endif

}  // namespace ui
