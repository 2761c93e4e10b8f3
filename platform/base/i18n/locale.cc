/*
 * Derives a language tag from the environment's locale variables, and installs a given tag as
 * ICU's default while updating the right-to-left flag in the same call.
 */
#include "platform/base/i18n/locale.h"

#include <unicode/locid.h>

#include <cstdlib>
#include <string_view>

#include "platform/base/i18n/rtl.h"

namespace base::i18n {
namespace {

constexpr char kDefaultLocale[] = "en-US";

// "fr_FR.UTF-8@euro" -> "fr-FR".
std::string PosixToBcp47(std::string_view posix) {
  posix = posix.substr(0, posix.find_first_of(".@"));
  std::string result(posix);
  for (char& c : result) {
    if (c == '_') {
      c = '-';
    }
  }
  return result;
}

}  // namespace

std::string GetConfiguredLocale() {
  // The first non-empty variable decides alone: LC_ALL=C yields "en-US" even if LANG is fr_FR.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (!value || !*value) {
      continue;
    }
    std::string_view text(value);
    if (text == "C" || text.starts_with("C.") || text == "POSIX") {
      return kDefaultLocale;
    }
    std::string locale = PosixToBcp47(text);
    // A value that is only a suffix, such as ".UTF-8", leaves nothing before the cut.
    return locale.empty() ? kDefaultLocale : locale;
  }
  return kDefaultLocale;
}

void SetICUDefaultLocale(const std::string& locale) {
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale::setDefault(icu::Locale::forLanguageTag(locale, status), status);
  SetRTLForLocale(locale);
}

}  // namespace base::i18n
