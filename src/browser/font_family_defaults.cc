/*
 * Builds the default font name of each script in five font families and writes it into a caller's
 * preferences. The computation first walks a table of localized defaults, leaving out the script
 * of the locale, and then the whole grid of families and scripts, where each name not yet served
 * gets an empty font. Both passes find their target map by splitting the preference name into
 * family and script. The result is kept for the life of the process, and each call copies it over
 * the caller's maps.
 */
#include "src/browser/font_family_defaults.h"

#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/utypes.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>

#include "platform/base/check.h"
#include "platform/base/strings/string_util.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/content/public/browser/browser_process.h"
#include "platform/ui/base/l10n/l10n_util.h"
#include "platform/ui/gfx/font_list.h"
#include "platform/win/system_parameters.h"
#include "src/browser/font_family_defaults_internal.h"
#include "src/browser/font_family_names.h"

namespace vireo {

using content::FontFamilyPreferences;
using content::ScriptFontFamilyMap;

namespace internal {
namespace {

// The name must end in a four-letter script code, because GetPreferenceScriptCode reads just its
// last four characters.
struct FontDefault {
  const char* preference;
  int resource_id;
};

// The localized default family of each preference that has one.
constexpr FontDefault kFontDefaults[] = {
    {"fonts.standard.Zyyy", kStandardFontFamilyResource},
    {"fonts.standard.Arab", kStandardFontFamilyArabicResource},
    {"fonts.standard.Cyrl", kStandardFontFamilyCyrillicResource},
    {"fonts.standard.Grek", kStandardFontFamilyGreekResource},
    {"fonts.standard.Hang", kStandardFontFamilyKoreanResource},
    {"fonts.standard.Hans", kStandardFontFamilySimplifiedHanResource},
    {"fonts.standard.Hant", kStandardFontFamilyTraditionalHanResource},
    {"fonts.standard.Jpan", kStandardFontFamilyJapaneseResource},
    {kFixedFontCommonScriptPreference, kFixedFontFamilyResource},
    {"fonts.fixed.Arab", kFixedFontFamilyArabicResource},
    {"fonts.fixed.Cyrl", kFixedFontFamilyCyrillicResource},
    {"fonts.fixed.Grek", kFixedFontFamilyGreekResource},
    {"fonts.fixed.Hang", kFixedFontFamilyKoreanResource},
    {"fonts.fixed.Hans", kFixedFontFamilySimplifiedHanResource},
    {"fonts.fixed.Hant", kFixedFontFamilyTraditionalHanResource},
    {"fonts.fixed.Jpan", kFixedFontFamilyJapaneseResource},
    {"fonts.serif.Zyyy", kSerifFontFamilyResource},
    {"fonts.serif.Arab", kSerifFontFamilyArabicResource},
    {"fonts.serif.Cyrl", kSerifFontFamilyCyrillicResource},
    {"fonts.serif.Grek", kSerifFontFamilyGreekResource},
    {"fonts.serif.Hang", kSerifFontFamilyKoreanResource},
    {"fonts.serif.Hans", kSerifFontFamilySimplifiedHanResource},
    {"fonts.serif.Hant", kSerifFontFamilyTraditionalHanResource},
    {"fonts.serif.Jpan", kSerifFontFamilyJapaneseResource},
    {"fonts.sansserif.Zyyy", kSansSerifFontFamilyResource},
    {"fonts.sansserif.Arab", kSansSerifFontFamilyArabicResource},
    {"fonts.sansserif.Cyrl", kSansSerifFontFamilyCyrillicResource},
    {"fonts.sansserif.Grek", kSansSerifFontFamilyGreekResource},
    {"fonts.sansserif.Hang", kSansSerifFontFamilyKoreanResource},
    {"fonts.sansserif.Hans", kSansSerifFontFamilySimplifiedHanResource},
    {"fonts.sansserif.Hant", kSansSerifFontFamilyTraditionalHanResource},
    {"fonts.sansserif.Jpan", kSansSerifFontFamilyJapaneseResource},
    {"fonts.cursive.Zyyy", kCursiveFontFamilyResource},
    {"fonts.cursive.Hans", kCursiveFontFamilySimplifiedHanResource},
    {"fonts.cursive.Hant", kCursiveFontFamilyTraditionalHanResource},
    {"fonts.cursive.Jpan", kCursiveFontFamilyJapaneseResource},
};
// Eight scripts each for standard, fixed, serif and sans-serif, and four for cursive: 4 * 8 + 4 =
// 36.
static_assert(std::size(kFontDefaults) == 36);

// Ties a family prefix to a member of FontFamilyPreferences rather than to one object's map, so
// the same table serves the computed defaults and the caller's preferences.
struct FontFamily {
  std::string_view prefix;
  ScriptFontFamilyMap FontFamilyPreferences::*map;
};

// Sorted by prefix, for the binary search.
constexpr FontFamily kFontFamilies[] = {
    {kCursiveFontPrefix, &FontFamilyPreferences::cursive_font_family_map},
    {kFixedFontPrefix, &FontFamilyPreferences::fixed_font_family_map},
    {kSansSerifFontPrefix, &FontFamilyPreferences::sans_serif_font_family_map},
    {kSerifFontPrefix, &FontFamilyPreferences::serif_font_family_map},
    {kStandardFontPrefix, &FontFamilyPreferences::standard_font_family_map},
};
static_assert(std::size(kFontFamilies) == kFontPreferenceFamilyCount);
// FindFamilyMap searches by halving, so a family out of order could be taken for an unknown one;
// here it stops the build instead.
static_assert(std::is_sorted(std::begin(kFontFamilies),
                             std::end(kFontFamilies),
                             [](const FontFamily& a, const FontFamily& b) {
                               return a.prefix < b.prefix;
                             }));

// Every script that has a font preference in each family, in ICU's order.
constexpr const char* kFontPreferenceScripts[] = {
    "Zyyy", "Zinh", "Arab", "Armn", "Beng", "Bopo", "Cher", "Copt", "Cyrl",
    "Dsrt", "Deva", "Ethi", "Geor", "Goth", "Grek", "Gujr", "Guru", "Hani",
    "Hang", "Hebr", "Hira", "Knda", "Kana", "Khmr", "Laoo", "Latn", "Mlym",
    "Mong", "Mymr", "Ogam", "Ital", "Orya", "Runr", "Sinh", "Syrc", "Taml",
    "Telu", "Thaa", "Thai", "Tibt", "Cans", "Yiii", "Tglg", "Hano", "Buhd",
    "Tagb", "Brai", "Cprt", "Limb", "Linb", "Osma", "Shaw", "Tale", "Ugar",
    "Hrkt", "Bugi", "Glag", "Khar", "Sylo", "Talu", "Tfng", "Xpeo", "Bali",
    "Batk", "Blis", "Brah", "Cham", "Cirt", "Cyrs", "Egyd", "Egyh", "Egyp",
    "Geok", "Hans", "Hant", "Hmng", "Hung", "Inds", "Java", "Kali", "Latf",
    "Latg", "Lepc", "Lina", "Mand", "Maya", "Mero", "Nkoo", "Orkh", "Perm",
    "Phag", "Phnx", "Plrd", "Roro", "Sara", "Syre", "Syrj", "Syrn", "Teng",
    "Vaii", "Visp", "Xsux", "Zxxx", "Zzzz", "Cari", "Jpan", "Lana", "Lyci",
    "Lydi", "Olck", "Rjng", "Saur", "Sgnw", "Sund", "Moon", "Mtei", "Armi",
    "Avst", "Cakm", "Kore", "Kthi", "Mani", "Phli", "Phlp", "Phlv", "Prti",
    "Samr", "Tavt", "Zmth", "Zsym", "Bamu", "Lisu", "Nkgb", "Sarb", "Bass",
    "Dupl", "Elba", "Gran", "Kpel", "Loma", "Mend", "Merc", "Narb", "Nbat",
    "Palm", "Sind", "Wara", "Afak", "Jurc", "Mroo", "Nshu", "Shrd",
};
static_assert(std::size(kFontPreferenceScripts) == kFontPreferenceScriptCount);

// The map of the family `preference` belongs to, and its script code; null
// when the family is unknown.
ScriptFontFamilyMap* FindFamilyMap(FontFamilyPreferences* prefs,
                                   std::string_view preference,
                                   std::string* script) {
  // The prefix has a dot of its own, so the split is at the last one: "fonts.serif.Grek" gives
  // "fonts.serif" and "Grek".
  const size_t dot = preference.rfind('.');
  if (dot == std::string_view::npos) {
    return nullptr;
  }
  const std::string_view prefix = preference.substr(0, dot);
  const FontFamily* family = std::lower_bound(
      std::begin(kFontFamilies), std::end(kFontFamilies), prefix,
      [](const FontFamily& entry, std::string_view key) {
        return entry.prefix < key;
      });
  // The search yields the first prefix not less than the key, which may be another family or the
  // end, so equality still has to be tested.
  if (family == std::end(kFontFamilies) || family->prefix != prefix) {
    return nullptr;
  }
  *script = std::string(preference.substr(dot + 1));
  return &(prefs->*family->map);
}

// A failed system query counts as ClearType being off.
bool IsClearTypeOn() {
  UINT smoothing = 0;
  return SystemParametersInfoW(SPI_GETFONTSMOOTHINGTYPE, 0, &smoothing, 0) &&
         smoothing == FE_FONTSMOOTHINGCLEARTYPE;
}

// Only the fixed font of the common script can change. Its localized name is read first: with
// "Courier New" and ClearType on, resource 108 replaces the table's id; with another name the
// system is not asked at all.
int GetResourceId(const FontDefault& entry) {
  if (std::string_view(entry.preference) != kFixedFontCommonScriptPreference) {
    return entry.resource_id;
  }
  const std::string font = l10n_util::GetStringUTF8(entry.resource_id);
  const bool unfit = base::StartsWith(font, kClearTypeUnfitFontPrefix,
                                      base::CompareCase::INSENSITIVE_ASCII);
  return unfit && IsClearTypeOn() ? kFixedFontFamilyClearTypeResource
                                  : entry.resource_id;
}

// Looks up the last four characters as an ICU script: "fonts.fixed.Cyrl" gives the Cyrillic code.
// A shorter name gives the invalid code.
int GetPreferenceScriptCode(std::string_view preference) {
  if (preference.size() < 4) {
    return USCRIPT_INVALID_CODE;
  }
  const std::string script(preference.substr(preference.size() - 4));
  return u_getPropertyValueEnum(UCHAR_SCRIPT, script.c_str());
}

std::u16string GetDefaultFont(int resource_id) {
  std::string font = l10n_util::GetStringUTF8(resource_id);
  // A leading comma marks the text as a list of families, to be narrowed to one; other text is
  // taken whole as the name. The test for empty comes first because front() needs a character.
  if (!font.empty() && font.front() == ',') {
    font = gfx::FontList::FirstAvailableOrFirst(font);
  }
  return base::UTF8ToUTF16(font);
}

std::string GetApplicationLocale() {
  return g_browser_process ? g_browser_process->GetApplicationLocale()
                           : std::string();
}

}  // namespace

// The special cases match the whole locale name, so "ja" is caught here while a longer form goes
// on to ICU.
int GetLocaleScriptCode(std::string_view locale) {
  // ICU names more than one script for these, which does not fit one code.
  if (locale == "ko") {
    return USCRIPT_HANGUL;
  }
  if (locale == "ja") {
    return USCRIPT_JAPANESE;
  }
  if (locale == "zh-CN") {
    return USCRIPT_SIMPLIFIED_HAN;
  }
  if (locale == "zh-TW") {
    return USCRIPT_TRADITIONAL_HAN;
  }
  UScriptCode code = USCRIPT_INVALID_CODE;
  UErrorCode status = U_ZERO_ERROR;
  // ICU takes a null-terminated string, which a string_view does not promise.
  const std::string text(locale);
  // There is room for one code only. A locale with several scripts makes ICU report an overflow,
  // which ends as -1 below; "en" yields the single Latin code.
  const int count = uscript_getCode(text.c_str(), &code, 1, &status);
  // A locale ICU does not know succeeds with no code at all.
  if (U_FAILURE(status) || count < 1) {
    return -1;
  }
  return code;
}

// For "ru" the four Cyrillic entries are passed over, so 32 of the 36 table entries get a font.
// The second loop then visits 5 * 152 = 760 names, finds those 32 in the set and gives the other
// 728 the empty font.
FontFamilyPreferences ComputeLocaleFontFamilies(std::string_view locale) {
  const int locale_script = GetLocaleScriptCode(locale);
  FontFamilyPreferences prefs;
  // The views point at the string literals of kFontDefaults, which outlive the set.
  std::set<std::string_view> with_default;
  for (const FontDefault& entry : kFontDefaults) {
    const int resource_id = GetResourceId(entry);
    // The locale's own script keeps no default: pages written in it choose.
    if (GetPreferenceScriptCode(entry.preference) == locale_script) {
      // Staying out of with_default is what makes the second loop write the empty font for this
      // preference.
      continue;
    }
    std::u16string font = GetDefaultFont(resource_id);
    std::string script;
    if (ScriptFontFamilyMap* map =
            FindFamilyMap(&prefs, entry.preference, &script)) {
      (*map)[script] = std::move(font);
    }
    with_default.insert(entry.preference);
  }
  for (const FontFamily& family : kFontFamilies) {
    for (const char* script : kFontPreferenceScripts) {
      const std::string preference = std::string(family.prefix) + "." + script;
      // Views compare by their characters, so a freshly built name finds the literal stored above.
      if (with_default.contains(preference)) {
        continue;
      }
      std::string code;
      if (ScriptFontFamilyMap* map = FindFamilyMap(&prefs, preference, &code)) {
        (*map)[code] = std::u16string();
      }
    }
  }
  return prefs;
}

}  // namespace internal

void ApplyLocaleFontFamilies(FontFamilyPreferences* prefs) {
  CHECK(prefs);
  // Later changes of locale are not picked up. A first call made while g_browser_process is null
  // fixes the defaults of the empty locale for the whole process.
  static const FontFamilyPreferences defaults =
      internal::ComputeLocaleFontFamilies(internal::GetApplicationLocale());
  for (const internal::FontFamily& family : internal::kFontFamilies) {
    ScriptFontFamilyMap& target = prefs->*family.map;
    for (const auto& [script, font] : defaults.*family.map) {
      // Empty fonts are copied too, so they replace a font the caller had already set for that
      // script.
      target[script] = font;
    }
  }
}

}  // namespace vireo
