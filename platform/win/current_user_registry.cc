/*
 * Reads 32-bit values below HKEY_CURRENT_USER through `RegKey`, and lets tests plant or delete
 * such values in the registry underneath, so that the reader runs its normal path on them.
 */
#include "platform/win/current_user_registry.h"

#include <string.h>

#include <vector>

#include "platform/win/registry.h"
#include "platform/win/registry_key.h"

bool ReadCurrentUserRegistryDword(const std::u16string& key,
                                  const std::u16string& name,
                                  DWORD* value) {
  base::win::RegKey opened;
  // A key that does not open and a value that cannot be read both end in false, so callers cannot
  // tell them apart.
  if (opened.Open(HKEY_CURRENT_USER, key.c_str(), KEY_READ) !=
      static_cast<LONG>(ERROR_SUCCESS)) {
    return false;
  }
  return opened.ReadValueDW(name.c_str(), value) ==
         static_cast<LONG>(ERROR_SUCCESS);
}

namespace win {

#if defined(VIREO_TESTING)
void SetCurrentUserRegistryDwordForTesting(const std::u16string& key,
                                           const std::u16string& name,
                                           DWORD value) {
  // The registry takes raw bytes, so the number is copied in the machine's own byte order.
  std::vector<uint8_t> data(sizeof(value));
  memcpy(data.data(), &value, sizeof(value));
  SetRegistryValueForTesting(HKEY_CURRENT_USER, key, name, REG_DWORD, data);
}

void DeleteCurrentUserRegistryValueForTesting(const std::u16string& key,
                                              const std::u16string& name) {
  DeleteRegistryValueForTesting(HKEY_CURRENT_USER, key, name);
}
#endif

}  // namespace win
