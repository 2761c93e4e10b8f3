#ifndef PLATFORM_UI_BASE_IDLE_IDLE_H_
#define PLATFORM_UI_BASE_IDLE_IDLE_H_

#include <cstdint>

namespace ui {

enum IdleState {
  IDLE_STATE_ACTIVE = 0,
  IDLE_STATE_IDLE = 1,
  IDLE_STATE_LOCKED = 2,
  IDLE_STATE_UNKNOWN = 3,
};

// Whole seconds since the last user input, from the system's last-input
// tick and its 32-bit tick count (wrap-around handled); 0 when the system
// does not say.
int CalculateIdleTime();

// Locked while the session is locked; else idle once the idle time reaches
// `idle_threshold` seconds.
IdleState CalculateIdleState(int idle_threshold);

bool CheckIdleStateIsLocked();

#if defined(VIREO_TESTING)
void SetSessionLockedForTesting(bool locked);
#endif

}  // namespace ui

#endif  // PLATFORM_UI_BASE_IDLE_IDLE_H_
