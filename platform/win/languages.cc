/*
 * Works out the preferred languages as language tags from the locale environment variables, unless
 * a list was set in the shared state. One such list serves the thread's UI languages and another
 * the globalization query; without them both fall back to LanguagesOfLocaleSettings. A single
 * mutex guards the state, and the environment is read outside it. The caret blink time and the
 * class's availability are plain values in the same state.
 */
#include "platform/win/languages.h"

#include <stdlib.h>
#include <string.h>
#include <unicode/uloc.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "platform/base/strings/utf_string_conversions.h"
#include "platform/win/last_error.h"

namespace {

constexpr DWORD kErrorInsufficientBuffer = 122;
constexpr UINT kDefaultCaretBlinkTime = 530;

struct LanguageState {
  std::mutex lock;
  // No value means that the locale settings decide, which differs from a list that was set and is
  // empty.
  std::optional<std::vector<std::u16string>> globalization;
  std::optional<std::vector<std::u16string>> thread_ui;
  bool class_available = true;
  UINT caret_blink_time = kDefaultCaretBlinkTime;
};

LanguageState& State() {
  static LanguageState* state = new LanguageState;
  return *state;
}

// "fr_FR.UTF-8@euro" -> "fr-FR"; empty for a text ICU cannot read.
std::u16string TagOfLocale(std::string locale) {
  // Drops the encoding and the modifier; without either mark the search gives npos and the whole
  // text stays.
  locale = locale.substr(0, locale.find_first_of(".@"));
  if (locale.empty()) {
    return {};
  }
  // These two name no language, so they get a fixed tag before ICU sees them.
  if (locale == "C" || locale == "POSIX") {
    return u"en-US";
  }
  char tag[ULOC_FULLNAME_CAPACITY];
  UErrorCode status = U_ZERO_ERROR;
  // Strict mode makes ICU fail on parts it cannot express instead of leaving them out. "und" is
  // the tag for an undetermined language, which is of no use as a preference.
  const int32_t length = uloc_toLanguageTag(locale.c_str(), tag, sizeof(tag),
                                            /*strict=*/true, &status);
  if (U_FAILURE(status) || length <= 0 || strcmp(tag, "und") == 0) {
    return {};
  }
  return base::UTF8ToUTF16(std::string(tag, static_cast<size_t>(length)));
}

// A variable that is set but empty is passed over, so an empty LC_ALL lets LANG decide. The result
// belongs to the environment, and callers copy it at once.
const char* FirstSet(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    const char* value = getenv(name);
    if (value && *value) {
      return value;
    }
  }
  return nullptr;
}

}  // namespace

BOOL GetThreadPreferredUILanguages(DWORD flags,
                                   ULONG* count,
                                   WCHAR* buffer,
                                   ULONG* buffer_chars) {
  if (!(flags & MUI_LANGUAGE_NAME) || (flags & MUI_LANGUAGE_ID) || !count ||
      !buffer_chars) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<std::u16string> list;
  {
    LanguageState& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    if (state.thread_ui) {
      list = *state.thread_ui;
    }
  }
  // An empty override counts as none here, whereas GlobalizationLanguages returns it as it is.
  if (list.empty()) {
    list = win::LanguagesOfLocaleSettings();
  }
  // Each name ends in a null and one more null closes the list: "fr-FR" and "en-US" need 5 + 1 + 5
  // + 1 + 1 = 13 characters.
  std::u16string joined;
  for (const std::u16string& language : list) {
    joined += language;
    joined += u'\0';
  }
  joined += u'\0';
  const ULONG needed = static_cast<ULONG>(joined.size());
  // A size query: it succeeds and reports the needed length and the count without copying, so a
  // caller can allocate and call again.
  if (!buffer || *buffer_chars == 0) {
    *buffer_chars = needed;
    *count = static_cast<ULONG>(list.size());
    return TRUE;
  }
  // The needed size is reported here as well, but `count` is left as it was.
  if (*buffer_chars < needed) {
    *buffer_chars = needed;
    SetLastError(kErrorInsufficientBuffer);
    return FALSE;
  }
  memcpy(buffer, joined.data(), needed * sizeof(WCHAR));
  *buffer_chars = needed;
  *count = static_cast<ULONG>(list.size());
  return TRUE;
}

UINT GetCaretBlinkTime() {
  LanguageState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  return state.caret_blink_time;
}

namespace win {

std::vector<std::u16string> LanguagesOfLocaleSettings() {
  std::vector<std::u16string> tags;
  // Drops unreadable entries and repeats while keeping first-seen order: "fr_FR:fr_FR.UTF-8:de"
  // gives fr-FR, de.
  auto add = [&tags](std::string locale) {
    std::u16string tag = TagOfLocale(std::move(locale));
    if (!tag.empty() &&
        std::find(tags.begin(), tags.end(), tag) == tags.end()) {
      tags.push_back(std::move(tag));
    }
  };
  if (const char* list = FirstSet({"LANGUAGE"})) {
    std::string rest(list);
    size_t start = 0;
    // After a trailing colon `start` equals the size; substr still allows that and yields an empty
    // piece, which `add` ignores.
    while (start <= rest.size()) {
      const size_t colon = rest.find(':', start);
      add(rest.substr(start, colon == std::string::npos ? std::string::npos
                                                        : colon - start));
      if (colon == std::string::npos) {
        break;
      }
      start = colon + 1;
    }
  }
  // Consulted only when LANGUAGE gave no usable tag. The first variable set wins even if it is
  // unreadable: a bad LC_ALL leads to en-US below, not to LANG.
  if (tags.empty()) {
    if (const char* locale = FirstSet({"LC_ALL", "LC_MESSAGES", "LANG"})) {
      add(locale);
    }
  }
  // Guarantees that the result is never empty, so callers may take its first entry.
  if (tags.empty()) {
    tags.push_back(u"en-US");
  }
  return tags;
}

bool GlobalizationClassAvailable() {
  LanguageState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  return state.class_available;
}

std::vector<std::u16string> GlobalizationLanguages() {
  {
    LanguageState& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    if (state.globalization) {
      return *state.globalization;
    }
  }
  return LanguagesOfLocaleSettings();
}

#if defined(VIREO_TESTING)
void SetGlobalizationLanguagesForTesting(std::vector<std::u16string> list) {
  LanguageState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  state.globalization = std::move(list);
}

void SetThreadUILanguagesForTesting(std::vector<std::u16string> list) {
  LanguageState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  state.thread_ui = std::move(list);
}

void SetGlobalizationClassAvailableForTesting(bool available) {
  LanguageState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  state.class_available = available;
}

void SetCaretBlinkTimeForTesting(UINT milliseconds) {
  LanguageState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  state.caret_blink_time = milliseconds;
}

// Puts back every default under one lock, so no other thread sees a half-reset state.
void ResetLanguagesForTesting() {
  LanguageState& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  state.globalization.reset();
  state.thread_ui.reset();
  state.class_available = true;
  state.caret_blink_time = kDefaultCaretBlinkTime;
}
#endif

}  // namespace win
