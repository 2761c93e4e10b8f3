#ifndef PLATFORM_WIN_CURRENT_USER_REGISTRY_H_
#define PLATFORM_WIN_CURRENT_USER_REGISTRY_H_

#include <string>

#include "platform/win/windows_types.h"

// A 32-bit value of the current user's registry hive, by key path and value
// name (both case-insensitive), read with KEY_READ. False when the key or
// the value is missing or is not a REG_DWORD.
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
