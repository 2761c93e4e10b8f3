/*
 * Answers the font smoothing query from one process-wide value that the testing setter replaces.
 * The value is atomic, so threads may read and set it without a lock.
 */
#include "platform/win/system_parameters.h"

#include <atomic>

namespace {

std::atomic<UINT> g_font_smoothing_type{FE_FONTSMOOTHINGSTANDARD};

}  // namespace

BOOL SystemParametersInfoW(UINT action,
                           UINT /*param*/,
                           void* value,
                           UINT /*win_ini*/) {
  if (action != SPI_GETFONTSMOOTHINGTYPE || !value) {
    return FALSE;
  }
  *static_cast<UINT*>(value) = g_font_smoothing_type.load();
  return TRUE;
}

namespace win {

#if defined(VIREO_TESTING)
void SetFontSmoothingTypeForTesting(UINT type) {
  g_font_smoothing_type.store(type);
}
#endif

}  // namespace win
