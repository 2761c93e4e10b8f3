#ifndef SRC_BROWSER_FONT_FAMILY_DEFAULTS_INTERNAL_H_
#define SRC_BROWSER_FONT_FAMILY_DEFAULTS_INTERNAL_H_

#include <cstddef>
#include <string_view>

#include "platform/content/public/common/font_family_preferences.h"

namespace vireo::internal {

// Scripts and families of the per-script font preferences.
inline constexpr size_t kFontPreferenceScriptCount = 152;
inline constexpr size_t kFontPreferenceFamilyCount = 5;
inline constexpr size_t kFontPreferenceCount =
    kFontPreferenceScriptCount * kFontPreferenceFamilyCount;
static_assert(kFontPreferenceCount == 760);

// The ICU script code `locale` is written in, or -1 when none is known.
int GetLocaleScriptCode(std::string_view locale);

// The default font families for `locale`, computed anew.
content::FontFamilyPreferences ComputeLocaleFontFamilies(
    std::string_view locale);

}  // namespace vireo::internal

#endif  // SRC_BROWSER_FONT_FAMILY_DEFAULTS_INTERNAL_H_
