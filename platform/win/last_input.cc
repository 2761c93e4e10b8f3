/*
 * Answers the millisecond tick count from the monotonic clock or a fixed value, and the last-input
 * tick from a stored value; each stored value counts only while its flag is set.
 */
#include "platform/win/last_input.h"

#include <time.h>

#include <atomic>
#include <cstdint>

namespace {

std::atomic<bool> g_tick_fixed{false};
std::atomic<DWORD> g_fixed_tick{0};
std::atomic<bool> g_input_known{false};
std::atomic<DWORD> g_last_input_tick{0};

}  // namespace

DWORD GetTickCount() {
  if (g_tick_fixed.load()) {
    return g_fixed_tick.load();
  }
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  const uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000 +
                      static_cast<uint64_t>(now.tv_nsec) / 1000000;
  // Keeps the low 32 bits: 4294967301 ms answers 5, so an interval across the wrap comes out right
  // only by unsigned DWORD subtraction.
  return static_cast<DWORD>(ms);
}

BOOL GetLastInputInfo(LASTINPUTINFO* info) {
  if (!info || info->cbSize != sizeof(LASTINPUTINFO) || !g_input_known.load()) {
    return FALSE;
  }
  info->dwTime = g_last_input_tick.load();
  return TRUE;
}

namespace win {

#if defined(VIREO_TESTING)
void SetTickCountForTesting(DWORD tick) {
  // The tick goes in before the flag, so a reader that sees the flag also finds the tick.
  g_fixed_tick = tick;
  g_tick_fixed = true;
}

void ClearTickCountForTesting() {
  g_tick_fixed = false;
}

void SetLastInputTickForTesting(DWORD tick) {
  g_last_input_tick = tick;
  g_input_known = true;
}

void ClearLastInputForTesting() {
  g_input_known = false;
}
#endif

}  // namespace win
