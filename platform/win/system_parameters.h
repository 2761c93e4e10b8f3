#ifndef PLATFORM_WIN_SYSTEM_PARAMETERS_H_
#define PLATFORM_WIN_SYSTEM_PARAMETERS_H_

#include "platform/win/windows_types.h"

inline constexpr UINT SPI_GETFONTSMOOTHINGTYPE = 0x200A;
inline constexpr UINT FE_FONTSMOOTHINGSTANDARD = 0x0001;
inline constexpr UINT FE_FONTSMOOTHINGCLEARTYPE = 0x0002;

// System-wide settings. This build has no desktop whose text rendering they
// describe, so each one is a process-wide value, standard smoothing by
// default. Only `SPI_GETFONTSMOOTHINGTYPE` is answered: it writes a `UINT`
// into `value`; any other action, or a null `value`, fails.
BOOL SystemParametersInfoW(UINT action, UINT param, void* value, UINT win_ini);

namespace win {

#if defined(VIREO_TESTING)
void SetFontSmoothingTypeForTesting(UINT type);
#endif

}  // namespace win

#endif  // PLATFORM_WIN_SYSTEM_PARAMETERS_H_
