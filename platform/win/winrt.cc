/*
 * Keeps Windows Runtime strings as heap objects and serves a language list through them. A caller
 * passes a class name to RoGetActivationFactory, asks the factory for the languages and reads the
 * resulting view by index. The null handle is the empty string throughout, and a shared counter
 * follows the strings made and deleted.
 */
#include "platform/win/winrt.h"

#include <atomic>
#include <string>
#include <string_view>
#include <utility>

#include "platform/win/languages.h"

struct HSTRING__ {
  std::u16string text;
};

namespace {

constexpr char16_t kGlobalizationPreferencesClass[] =
    u"Windows.System.UserProfile.GlobalizationPreferences";

std::atomic<int> g_live_strings{0};
// A text whose strings cannot be made, set by a test.
std::u16string* g_refused_text = nullptr;

}  // namespace

HRESULT WindowsCreateString(LPCWSTR text, uint32_t length, HSTRING* out) {
  if (!out || (!text && length)) {
    return E_POINTER;
  }
  // Nothing is allocated or counted here, which matches WindowsDeleteString ignoring null.
  if (length == 0) {
    *out = nullptr;
    return S_OK;
  }
  if (g_refused_text && *g_refused_text == std::u16string_view(text, length)) {
    *out = nullptr;
    return E_OUTOFMEMORY;
  }
  *out = new HSTRING__{std::u16string(text, length)};
  ++g_live_strings;
  return S_OK;
}

HRESULT WindowsDeleteString(HSTRING text) {
  if (text) {
    delete text;
    --g_live_strings;
  }
  return S_OK;
}

// The buffer belongs to the string and ends with its deletion. A null handle gives an empty text,
// not a null pointer.
LPCWSTR WindowsGetStringRawBuffer(HSTRING text, uint32_t* length) {
  if (length) {
    *length = text ? static_cast<uint32_t>(text->text.size()) : 0;
  }
  return text ? text->text.c_str() : u"";
}

HStringVectorView::HStringVectorView(std::vector<std::u16string> items)
    : items_(std::move(items)) {}

HRESULT HStringVectorView::get_Size(uint32_t* size) const {
  if (!size) {
    return E_POINTER;
  }
  *size = static_cast<uint32_t>(items_.size());
  return S_OK;
}

// Each call makes a new string that the caller must delete; an index equal to the size is already
// out of bounds.
HRESULT HStringVectorView::GetAt(uint32_t index, HSTRING* item) const {
  if (!item) {
    return E_POINTER;
  }
  if (index >= items_.size()) {
    return E_BOUNDS;
  }
  return WindowsCreateString(items_[index].data(),
                             static_cast<uint32_t>(items_[index].size()), item);
}

HRESULT IGlobalizationPreferencesStatics::get_Languages(
    std::unique_ptr<HStringVectorView>* languages) {
  if (!languages) {
    return E_POINTER;
  }
  *languages =
      std::make_unique<HStringVectorView>(win::GlobalizationLanguages());
  return S_OK;
}

HRESULT RoGetActivationFactory(
    HSTRING class_id,
    std::unique_ptr<IGlobalizationPreferencesStatics>* factory) {
  if (!factory) {
    return E_POINTER;
  }
  // Cleared before the checks, so a failed call leaves no earlier factory behind.
  factory->reset();
  if (std::u16string_view(WindowsGetStringRawBuffer(class_id, nullptr)) !=
          kGlobalizationPreferencesClass ||
      !win::GlobalizationClassAvailable()) {
    return REGDB_E_CLASSNOTREG;
  }
  *factory = std::make_unique<IGlobalizationPreferencesStatics>();
  return S_OK;
}

namespace win {

#if defined(VIREO_TESTING)
int LiveHStringsForTesting() {
  return g_live_strings.load();
}

// Replaces the earlier text and stays in force until the next call. Only an exact match is
// refused; an empty text refuses nothing, since zero-length strings return before the comparison.
void RefuseStringForTesting(const std::u16string& text) {
  delete g_refused_text;
  g_refused_text = new std::u16string(text);
}
#endif

}  // namespace win
