#ifndef PLATFORM_CONTENT_PUBLIC_COMMON_FONT_FAMILY_PREFERENCES_H_
#define PLATFORM_CONTENT_PUBLIC_COMMON_FONT_FAMILY_PREFERENCES_H_

#include <map>
#include <string>

namespace content {

// Font family per script: ISO 15924 script code ("Zyyy") to family name.
using ScriptFontFamilyMap = std::map<std::string, std::u16string>;

// The script code of text common to every script.
inline constexpr char kCommonScript[] = "Zyyy";

// The per-script font families of a page's preferences, one map per kind of
// family. The engine's page-preference record holds it.
struct FontFamilyPreferences {
  ScriptFontFamilyMap standard_font_family_map;
  ScriptFontFamilyMap fixed_font_family_map;
  ScriptFontFamilyMap serif_font_family_map;
  ScriptFontFamilyMap sans_serif_font_family_map;
  ScriptFontFamilyMap cursive_font_family_map;
  ScriptFontFamilyMap fantasy_font_family_map;
  ScriptFontFamilyMap math_font_family_map;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_COMMON_FONT_FAMILY_PREFERENCES_H_
