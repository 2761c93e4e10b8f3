#ifndef PLATFORM_SPELLCHECK_COMMON_SPELLCHECK_LANGUAGES_H_
#define PLATFORM_SPELLCHECK_COMMON_SPELLCHECK_LANGUAGES_H_

#include <array>
#include <string>
#include <string_view>

#include "platform/base/files/file_path.h"

namespace spellcheck {

// Every language a dictionary can be had for, in the order the session
// lists them.
inline constexpr size_t kLanguageCount = 56;
const std::array<std::string_view, kLanguageCount>& SpellcheckLanguages();

// The table's language for `code`: the entry itself in any letter case
// (an underscore counts as a hyphen), else, for a bare language, its
// default region's entry; empty when none fits.
std::string SpellcheckLanguageForCode(std::string_view code);

// The Hunspell file stem of a table language: "en-US" is "en_US".
std::string DictionaryFileStem(std::string_view language);

// The system's folder of Hunspell dictionaries.
base::FilePath SystemDictionaryDir();

}  // namespace spellcheck

#endif  // PLATFORM_SPELLCHECK_COMMON_SPELLCHECK_LANGUAGES_H_
