#ifndef PLATFORM_WIN_WINRT_H_
#define PLATFORM_WIN_WINRT_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/windows_types.h"

// The least of the Windows Runtime: platform strings and activation
// factories found by runtime class name. This build knows one class,
// Windows.System.UserProfile.GlobalizationPreferences; any other name is
// REGDB_E_CLASSNOTREG.

inline constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154);
inline constexpr HRESULT E_BOUNDS = static_cast<HRESULT>(0x8000000B);

// An immutable platform string; null is the empty string.
struct HSTRING__;
using HSTRING = HSTRING__*;

HRESULT WindowsCreateString(LPCWSTR text, uint32_t length, HSTRING* out);
HRESULT WindowsDeleteString(HSTRING text);
// The characters, zero-terminated; `length` may be null.
LPCWSTR WindowsGetStringRawBuffer(HSTRING text, uint32_t* length);

// A read-only list of platform strings; each element handed out is a new
// string the caller deletes.
class HStringVectorView {
 public:
  explicit HStringVectorView(std::vector<std::u16string> items);
  HRESULT get_Size(uint32_t* size) const;
  HRESULT GetAt(uint32_t index, HSTRING* item) const;

 private:
  std::vector<std::u16string> items_;
};

// The statics of Windows.System.UserProfile.GlobalizationPreferences.
class IGlobalizationPreferencesStatics {
 public:
  // The user's preferred languages, in the user's order.
  HRESULT get_Languages(std::unique_ptr<HStringVectorView>* languages);
};

// The activation factory of `class_id`, typed by what it is asked for.
HRESULT RoGetActivationFactory(
    HSTRING class_id,
    std::unique_ptr<IGlobalizationPreferencesStatics>* factory);

namespace win {

#if defined(VIREO_TESTING)
// Platform strings made and not yet deleted.
int LiveHStringsForTesting();
// Strings of exactly `text` can no longer be made (E_OUTOFMEMORY); an
// empty `text` refuses none.
void RefuseStringForTesting(const std::u16string& text);
#endif

}  // namespace win

#endif  // PLATFORM_WIN_WINRT_H_
