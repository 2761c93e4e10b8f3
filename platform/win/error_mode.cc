/*
 * Keeps the error mode in an atomic, so storing a new mode and returning the old one is a single
 * step.
 */
#include "platform/win/error_mode.h"

#include <atomic>
#include <string>

#include "platform/base/platform_journal.h"

namespace {

std::atomic<UINT> g_error_mode{0};

}  // namespace

UINT GetErrorMode() {
  return g_error_mode.load();
}

UINT SetErrorMode(UINT mode) {
  base::PlatformJournal::Record("win.SetErrorMode(" + std::to_string(mode) +
                                ")");
  return g_error_mode.exchange(mode);
}
