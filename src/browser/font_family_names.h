#ifndef SRC_BROWSER_FONT_FAMILY_NAMES_H_
#define SRC_BROWSER_FONT_FAMILY_NAMES_H_

#include <string_view>

namespace vireo {

// Family prefixes of the per-script font preferences, sorted: a preference
// is named prefix, '.', ISO 15924 script code ("fonts.serif.Grek").
inline constexpr char kCursiveFontPrefix[] = "fonts.cursive";
inline constexpr char kFixedFontPrefix[] = "fonts.fixed";
inline constexpr char kSansSerifFontPrefix[] = "fonts.sansserif";
inline constexpr char kSerifFontPrefix[] = "fonts.serif";
inline constexpr char kStandardFontPrefix[] = "fonts.standard";

// The common script, whose fixed font may be swapped for ClearType.
inline constexpr char kFixedFontCommonScriptPreference[] = "fonts.fixed.Zyyy";
// A fixed font whose name starts with this (in any ASCII case) reads poorly
// with ClearType, so the ClearType alternative replaces it.
inline constexpr char kClearTypeUnfitFontPrefix[] = "Courier";
static_assert(std::string_view(kClearTypeUnfitFontPrefix).size() == 7);

// Resource ids of the engine's localized font-family texts.
enum FontFamilyResourceId : int {
  // The fixed font of the common script when ClearType is on.
  kFixedFontFamilyClearTypeResource = 108,
  kStandardFontFamilyResource = 200,
  kStandardFontFamilyArabicResource,
  kStandardFontFamilyCyrillicResource,
  kStandardFontFamilyGreekResource,
  kStandardFontFamilyKoreanResource,
  kStandardFontFamilySimplifiedHanResource,
  kStandardFontFamilyTraditionalHanResource,
  kStandardFontFamilyJapaneseResource,
  kFixedFontFamilyResource,
  kFixedFontFamilyArabicResource,
  kFixedFontFamilyCyrillicResource,
  kFixedFontFamilyGreekResource,
  kFixedFontFamilyKoreanResource,
  kFixedFontFamilySimplifiedHanResource,
  kFixedFontFamilyTraditionalHanResource,
  kFixedFontFamilyJapaneseResource,
  kSerifFontFamilyResource,
  kSerifFontFamilyArabicResource,
  kSerifFontFamilyCyrillicResource,
  kSerifFontFamilyGreekResource,
  kSerifFontFamilyKoreanResource,
  kSerifFontFamilySimplifiedHanResource,
  kSerifFontFamilyTraditionalHanResource,
  kSerifFontFamilyJapaneseResource,
  kSansSerifFontFamilyResource,
  kSansSerifFontFamilyArabicResource,
  kSansSerifFontFamilyCyrillicResource,
  kSansSerifFontFamilyGreekResource,
  kSansSerifFontFamilyKoreanResource,
  kSansSerifFontFamilySimplifiedHanResource,
  kSansSerifFontFamilyTraditionalHanResource,
  kSansSerifFontFamilyJapaneseResource,
  kCursiveFontFamilyResource,
  kCursiveFontFamilySimplifiedHanResource,
  kCursiveFontFamilyTraditionalHanResource,
  kCursiveFontFamilyJapaneseResource,
};

}  // namespace vireo

#endif  // SRC_BROWSER_FONT_FAMILY_NAMES_H_
