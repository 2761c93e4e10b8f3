#ifndef PLATFORM_WIN_PROPERTY_STORE_H_
#define PLATFORM_WIN_PROPERTY_STORE_H_

#include <map>
#include <string>

#include "platform/win/window_world.h"

// The shell's property store of a window, holding text properties (the
// values a `PROPVARIANT` of a string would carry). The values of each window
// are kept for tests; nothing else reads them. UI thread only.

struct PROPERTYKEY {
  // The format of the application-model keys, as one number.
  uint32_t fmtid;
  DWORD pid;
  bool operator<(const PROPERTYKEY& other) const {
    return fmtid != other.fmtid ? fmtid < other.fmtid : pid < other.pid;
  }
};

// The application-model properties of a window.
inline constexpr uint32_t kAppUserModelFormat = 0x9F4C2855;
inline constexpr PROPERTYKEY PKEY_AppUserModel_RelaunchCommand = {
    kAppUserModelFormat, 2};
inline constexpr PROPERTYKEY PKEY_AppUserModel_RelaunchIconResource = {
    kAppUserModelFormat, 3};
inline constexpr PROPERTYKEY PKEY_AppUserModel_RelaunchDisplayNameResource = {
    kAppUserModelFormat, 4};
inline constexpr PROPERTYKEY PKEY_AppUserModel_ID = {kAppUserModelFormat, 5};

class IPropertyStore {
 public:
  // A null `value` is the empty property.
  virtual HRESULT SetValue(const PROPERTYKEY& key, LPCWSTR value) = 0;
  virtual HRESULT Commit() = 0;
  virtual ULONG Release() = 0;

 protected:
  virtual ~IPropertyStore() = default;
};

// Fails for a handle that is no live window, or when a test made it fail.
HRESULT SHGetPropertyStoreForWindow(HWND hwnd, IPropertyStore** out);

namespace win {

#if defined(VIREO_TESTING)
// The committed properties of a window, by key identifier (`pid`).
std::map<DWORD, std::u16string> GetWindowPropertiesForTesting(HWND hwnd);
void FailNextPropertyStoreForTesting();
void ResetPropertyStoresForTesting();
#endif

}  // namespace win

#endif  // PLATFORM_WIN_PROPERTY_STORE_H_
