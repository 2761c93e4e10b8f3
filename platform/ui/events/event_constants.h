#ifndef PLATFORM_UI_EVENTS_EVENT_CONSTANTS_H_
#define PLATFORM_UI_EVENTS_EVENT_CONSTANTS_H_

namespace ui {

// Modifier flags of toolkit events and accelerators.
enum EventFlags : int {
  EF_NONE = 0,
  EF_IS_SYNTHESIZED = 1 << 0,
  EF_SHIFT_DOWN = 1 << 1,
  EF_CONTROL_DOWN = 1 << 2,
  EF_ALT_DOWN = 1 << 3,
  EF_COMMAND_DOWN = 1 << 4,
  EF_ALTGR_DOWN = 1 << 6,
  EF_CAPS_LOCK_ON = 1 << 8,
  // A mouse event of the window's frame rather than its client area.
  EF_IS_NON_CLIENT = 1 << 16,
};

}  // namespace ui

#endif  // PLATFORM_UI_EVENTS_EVENT_CONSTANTS_H_
