#ifndef PLATFORM_UI_EVENTS_KEYCODES_KEYBOARD_CODE_CONVERSION_WIN_H_
#define PLATFORM_UI_EVENTS_KEYCODES_KEYBOARD_CODE_CONVERSION_WIN_H_

#include <cstdint>

#include "platform/ui/events/keycodes/keyboard_codes.h"

namespace ui {

// The engine's key codes are Windows virtual keys.
inline uint16_t WindowsKeyCodeForKeyboardCode(KeyboardCode code) {
  return static_cast<uint16_t>(code);
}

}  // namespace ui

#endif  // PLATFORM_UI_EVENTS_KEYCODES_KEYBOARD_CODE_CONVERSION_WIN_H_
