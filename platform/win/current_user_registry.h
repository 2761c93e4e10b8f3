#ifndef PLATFORM_WIN_CURRENT_USER_REGISTRY_H_
#define PLATFORM_WIN_CURRENT_USER_REGISTRY_H_

#include <string>

#include "platform/win/windows_types.h"

// 32-bit values of the current user's registry, by key path and value name
// (both case-insensitive). Held for the process only; tests set them.
bool ReadCurrentUserRegistryDword(const std::u16string& key,
                                  const std::u16string& name,
                                  DWORD* value);

namespace win {

#if defined(VIREO_TESTING)
void SetCurrentUserRegistryDwordForTesting(const std::u16string& key,
                                           const std::u16string& name,
                                           DWORD value);
void DeleteCurrentUserRegistryValueForTesting(const std::u16string& key,
                                              const std::u16string& name);
#endif

}  // namespace win

#endif  // PLATFORM_WIN_CURRENT_USER_REGISTRY_H_
