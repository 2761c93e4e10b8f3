#ifndef PLATFORM_WIN_KEY_STATE_H_
#define PLATFORM_WIN_KEY_STATE_H_

#include <cstdint>

#include "platform/win/windows_types.h"

// The keyboard's state as the UI thread's messages see it. UI thread only.

inline constexpr int VK_SHIFT = 0x10;
inline constexpr int VK_CONTROL = 0x11;
inline constexpr int VK_MENU = 0x12;
inline constexpr int VK_LWIN = 0x5B;
inline constexpr int VK_RWIN = 0x5C;

using SHORT = int16_t;

// The high bit is set while the key is down.
SHORT GetKeyState(int virtual_key);

namespace win {

#if defined(VIREO_TESTING)
// Every key is up until a test presses it.
void SetKeyDownForTesting(int virtual_key, bool down);
#endif

}  // namespace win

#endif  // PLATFORM_WIN_KEY_STATE_H_
