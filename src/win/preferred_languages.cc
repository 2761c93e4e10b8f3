/*
 * Lists the user's preferred languages as UTF-8 tags. The Windows Runtime globalization
 * preferences are asked first, and the thread's interface languages are read only when that query
 * fails. Both sources give UTF-16, which is converted at the end with the order kept.
 */
#include "src/win/preferred_languages.h"

#include <iterator>
#include <memory>

#include "platform/base/strings/utf_string_conversions.h"
#include "platform/win/languages.h"
#include "platform/win/winrt.h"

namespace vireo {
namespace {

constexpr char16_t kGlobalizationPreferencesClass[] =
    u"Windows.System.UserProfile.GlobalizationPreferences";
// WindowsCreateString takes a length without the terminator, hence the minus one here and in the
// call.
static_assert(std::size(kGlobalizationPreferencesClass) - 1 == 51);

// The thread's interface languages, merged with the user's and the
// system's fallbacks.
constexpr DWORD kThreadLanguageFlags =
    MUI_LANGUAGE_NAME | MUI_MERGE_SYSTEM_FALLBACK | MUI_MERGE_USER_FALLBACK;
static_assert(kThreadLanguageFlags == 0x38);

// The first call asks for the size and the second fills the buffer; either failing gives an empty
// list. The names come back to back, each ended by a null, with one more null at the end:
// "en-US\0en\0\0" is cut at 5 and 8, and the empty name at 9 ends the loop.
std::vector<std::u16string> ReadThreadLanguages() {
  std::vector<std::u16string> languages;
  ULONG count = 0;
  ULONG chars = 0;
  if (!GetThreadPreferredUILanguages(kThreadLanguageFlags, &count, nullptr,
                                     &chars) ||
      chars == 0) {
    return languages;
  }
  std::u16string buffer(chars, u'\0');
  if (!GetThreadPreferredUILanguages(kThreadLanguageFlags, &count,
                                     buffer.data(), &chars)) {
    return languages;
  }
  buffer.resize(chars);
  for (size_t start = 0; start < buffer.size();) {
    const size_t end = buffer.find(u'\0', start);
    if (end == start || end == std::u16string::npos) {
      break;
    }
    languages.push_back(buffer.substr(start, end - start));
    start = end + 1;
  }
  return languages;
}

}  // namespace

// Appends to `languages` without clearing it; each failure that returns false comes before the
// first append.
bool ReadGlobalizationLanguages(std::vector<std::u16string>* languages) {
  HSTRING class_id = nullptr;
  if (FAILED(WindowsCreateString(kGlobalizationPreferencesClass,
                                 std::size(kGlobalizationPreferencesClass) - 1,
                                 &class_id))) {
    return false;
  }
  std::unique_ptr<IGlobalizationPreferencesStatics> statics;
  const HRESULT activated = RoGetActivationFactory(class_id, &statics);
  // Freed before the results are checked, so that no return path leaks it.
  WindowsDeleteString(class_id);
  std::unique_ptr<HStringVectorView> list;
  // The order matters: `statics` may be used only once activation has succeeded.
  if (FAILED(activated) || FAILED(statics->get_Languages(&list))) {
    return false;
  }
  uint32_t size = 0;
  if (FAILED(list->get_Size(&size))) {
    return false;
  }
  for (uint32_t i = 0; i < size; ++i) {
    HSTRING item = nullptr;
    if (FAILED(list->GetAt(i, &item))) {
      continue;
    }
    uint32_t length = 0;
    const WCHAR* text = WindowsGetStringRawBuffer(item, &length);
    // Copied before the delete below, because `text` points into the string that `item` owns.
    languages->emplace_back(text, length);
    WindowsDeleteString(item);
  }
  return true;
}

std::vector<std::string> GetPreferredSystemLanguages() {
  std::vector<std::u16string> languages;
  if (!ReadGlobalizationLanguages(&languages)) {
    languages = ReadThreadLanguages();
  }
  std::vector<std::string> result;
  result.reserve(languages.size());
  for (const std::u16string& language : languages) {
    result.push_back(base::UTF16ToUTF8(language));
  }
  return result;
}

}  // namespace vireo
