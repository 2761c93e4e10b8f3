/*
 * Fixes the script-facing spellings of the native theme module: its binding, its properties, the
 * theme source values and its event. The wrapper uses the source strings in both directions, so
 * one constant serves the getter and the parser and the two cannot drift apart.
 */
#ifndef SRC_UI_NATIVE_THEME_NATIVE_THEME_NAMES_H_
#define SRC_UI_NATIVE_THEME_NATIVE_THEME_NAMES_H_

#include <string_view>

#include "src/bridge/shared_event_names.h"

namespace vireo::native_theme_names {

inline constexpr char kModuleName[] = "native_theme";
inline constexpr char kExportKey[] = "nativeTheme";
inline constexpr char kTypeName[] = "NativeTheme";
static_assert(std::string_view(kTypeName).size() == 11);

// Properties, in the order they are added.
inline constexpr char kShouldUseDarkColors[] = "shouldUseDarkColors";
inline constexpr char kThemeSource[] = "themeSource";
inline constexpr char kShouldUseHighContrastColors[] =
    "shouldUseHighContrastColors";
inline constexpr char kPrefersReducedTransparency[] =
    "prefersReducedTransparency";
inline constexpr char kShouldUseInvertedColorScheme[] =
    "shouldUseInvertedColorScheme";
inline constexpr char kInForcedColorsMode[] = "inForcedColorsMode";
// The script name ends in a capital "UI" although the constant ends in "Ui".
inline constexpr char kShouldUseDarkColorsForSystemIntegratedUi[] =
    "shouldUseDarkColorsForSystemIntegratedUI";

// Theme sources 0, 1 and 2.
inline constexpr char kSystem[] = "system";
inline constexpr char kDark[] = "dark";
inline constexpr char kLight[] = "light";

// A pointer to the shared literal, not an array of its own, so sizeof gives the pointer's size,
// not the text's length.
inline constexpr const char* kUpdatedEvent = shared_event_names::kUpdated;

}  // namespace vireo::native_theme_names

#endif  // SRC_UI_NATIVE_THEME_NATIVE_THEME_NAMES_H_
