#ifndef PLATFORM_WIN_INPUT_H_
#define PLATFORM_WIN_INPUT_H_

#include <cstdint>
#include <vector>

#include "platform/win/window_world.h"

// Synthesised input. Nothing reaches any window on this build: every input
// is journalled. Thread-safe.

using WORD = uint16_t;

inline constexpr DWORD INPUT_MOUSE = 0;
inline constexpr DWORD INPUT_KEYBOARD = 1;
inline constexpr DWORD KEYEVENTF_KEYUP = 0x2;

struct MOUSEINPUT {
  LONG dx;
  LONG dy;
  DWORD mouseData;
  DWORD dwFlags;
  DWORD time;
  ULONG_PTR dwExtraInfo;
};
struct KEYBDINPUT {
  WORD wVk;
  WORD wScan;
  DWORD dwFlags;
  DWORD time;
  ULONG_PTR dwExtraInfo;
};
struct INPUT {
  DWORD type;
  union {
    MOUSEINPUT mi;
    KEYBDINPUT ki;
  };
};
static_assert(sizeof(INPUT) == 40);

// The count of inputs taken: all of them, or 0 when `size` is not that of
// an `INPUT`.
UINT SendInput(UINT count, const INPUT* inputs, int size);

namespace win {

#if defined(VIREO_TESTING)
// Keyboard inputs sent so far, oldest first: (virtual key, flags).
std::vector<std::pair<WORD, DWORD>> SentKeyInputsForTesting();
void ResetSentInputsForTesting();
#endif

}  // namespace win

#endif  // PLATFORM_WIN_INPUT_H_
