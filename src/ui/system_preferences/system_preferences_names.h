/*
 * Collects the names that the system preferences module shows to scripts: the binding and its
 * export, the methods, the keys of the animation settings and the events. Static asserts fix the
 * length of several of them, so changing one of those lengths breaks the build.
 */
#ifndef SRC_UI_SYSTEM_PREFERENCES_SYSTEM_PREFERENCES_NAMES_H_
#define SRC_UI_SYSTEM_PREFERENCES_SYSTEM_PREFERENCES_NAMES_H_

#include <string_view>

namespace vireo::system_preferences_names {

inline constexpr char kModuleName[] = "system_preferences";
// The property of the binding's exports under which the ready-made preferences object is stored.
inline constexpr char kExportKey[] = "systemPreferences";
inline constexpr char kTypeName[] = "SystemPreferences";
static_assert(std::string_view(kExportKey).size() == 17);
static_assert(std::string_view(kTypeName).size() == 17);

inline constexpr char kGetColor[] = "getColor";
inline constexpr char kGetAccentColor[] = "getAccentColor";
inline constexpr char kGetMediaAccessStatus[] = "getMediaAccessStatus";
inline constexpr char kGetAnimationSettings[] = "getAnimationSettings";

inline constexpr char kShouldRenderRichAnimation[] =
    "shouldRenderRichAnimation";
inline constexpr char kScrollAnimationsEnabledBySystem[] =
    "scrollAnimationsEnabledBySystem";
inline constexpr char kPrefersReducedMotion[] = "prefersReducedMotion";
static_assert(std::string_view(kShouldRenderRichAnimation).size() == 25);
static_assert(std::string_view(kScrollAnimationsEnabledBySystem).size() == 31);
static_assert(std::string_view(kPrefersReducedMotion).size() == 20);

// Listeners of this event receive the new colour as a hex string; those of color-changed receive
// the event object alone.
inline constexpr char kAccentColorChanged[] = "accent-color-changed";
inline constexpr char kColorChanged[] = "color-changed";
static_assert(std::string_view(kAccentColorChanged).size() == 20);
static_assert(std::string_view(kColorChanged).size() == 13);

}  // namespace vireo::system_preferences_names

#endif  // SRC_UI_SYSTEM_PREFERENCES_SYSTEM_PREFERENCES_NAMES_H_
