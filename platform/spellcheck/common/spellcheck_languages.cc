/*
 * Resolves a language code, in either case and with either separator, to an entry of one fixed
 * list of dictionaries, and gives the file name stem and system folder that go with it. A code is
 * tried as a full match first, then, if it has no region, through a table of defaults, and last
 * with its own letters as the region.
 */
#include "platform/spellcheck/common/spellcheck_languages.h"

#include <algorithm>
#include <cctype>

namespace spellcheck {

namespace {

// "EN_us" becomes "en-us". It is used for comparing only; callers get the list's own spelling
// back.
std::string Canonical(std::string_view code) {
  std::string text(code);
  for (char& c : text) {
    c = c == '_' ? '-' : static_cast<char>(std::tolower(c));
  }
  return text;
}

// Bare languages whose default region is not the language's own letters.
struct DefaultRegion {
  std::string_view language;
  std::string_view entry;
};
// `language` must be lowercase to match canonical text, and `entry` is returned unchecked, so it
// must be in the list. "pt" has to be here: the doubled-letters rule would otherwise pick "pt-PT".
constexpr DefaultRegion kDefaultRegions[] = {
    {"en", "en-US"}, {"af", "af-ZA"}, {"ca", "ca-ES"}, {"cs", "cs-CZ"},
    {"cy", "cy-GB"}, {"da", "da-DK"}, {"el", "el-GR"}, {"et", "et-EE"},
    {"fa", "fa-IR"}, {"ga", "ga-IE"}, {"gl", "gl-ES"}, {"eu", "eu-ES"},
    {"he", "he-IL"}, {"hi", "hi-IN"}, {"hy", "hy-AM"}, {"ko", "ko-KR"},
    {"ms", "ms-MY"}, {"nb", "nb-NO"}, {"sl", "sl-SI"}, {"sv", "sv-SE"},
    {"ta", "ta-IN"}, {"uk", "uk-UA"}, {"vi", "vi-VN"}, {"be", "be-BY"},
    {"pt", "pt-BR"},
};

}  // namespace

const std::array<std::string_view, kLanguageCount>& SpellcheckLanguages() {
  // Fewer names than `kLanguageCount` would still compile and leave empty ones at the end. Static
  // storage keeps the returned reference good for the whole run.
  static constexpr std::array<std::string_view, kLanguageCount> kLanguages = {
      "af-ZA", "be-BY", "bg-BG", "ca-ES", "cs-CZ", "cy-GB",  "da-DK", "de-DE",
      "el-GR", "en-AU", "en-CA", "en-GB", "en-US", "es-419", "es-AR", "es-ES",
      "es-MX", "es-US", "et-EE", "eu-ES", "fa-IR", "fo-FO",  "fr-FR", "ga-IE",
      "gl-ES", "he-IL", "hi-IN", "hr-HR", "hu-HU", "hy-AM",  "id-ID", "is-IS",
      "it-IT", "ko-KR", "lt-LT", "lv-LV", "mk-MK", "ms-MY",  "nb-NO", "nl-NL",
      "pl-PL", "pt-BR", "pt-PT", "ro-RO", "ru-RU", "sh",     "sk-SK", "sl-SI",
      "sq",    "sr",    "sv-SE", "ta-IN", "tg-TG", "tr-TR",  "uk-UA", "vi-VN",
  };
  return kLanguages;
}

std::string SpellcheckLanguageForCode(std::string_view code) {
  const std::string wanted = Canonical(code);
  if (wanted.empty()) {
    return std::string();
  }
  for (std::string_view language : SpellcheckLanguages()) {
    if (Canonical(language) == wanted) {
      return std::string(language);
    }
  }
  // An unlisted region isn't swapped for another: "de-AT" gives an empty string, not "de-DE".
  if (wanted.find('-') != std::string::npos) {
    return std::string();
  }
  for (const DefaultRegion& region : kDefaultRegions) {
    if (region.language == wanted) {
      return std::string(region.entry);
    }
  }
  // Else the region of the language's own letters ("de" is "de-DE").
  std::string own = wanted + "-" + wanted;
  for (std::string_view language : SpellcheckLanguages()) {
    if (Canonical(language) == own) {
      return std::string(language);
    }
  }
  // No dictionary is listed: "ja" was tried as "ja-ja" and matched nothing.
  return std::string();
}

// "en-US" becomes "en_US", while "sq" stays as it is.
std::string DictionaryFileStem(std::string_view language) {
  std::string stem(language);
  std::replace(stem.begin(), stem.end(), '-', '_');
  return stem;
}

// Only names the folder; whether it exists is not checked here.
base::FilePath SystemDictionaryDir() {
  return base::FilePath("/usr/share/hunspell");
}

}  // namespace spellcheck
