/*
 * Gives the property names of login-item objects one spelling for both directions, reading options
 * from a script and writing settings and launch entries back to it. The keys are part of what
 * scripts see, so changing one changes the script interface.
 */
#ifndef SRC_API_APP_LOGIN_ITEM_CONVERTER_NAMES_H_
#define SRC_API_APP_LOGIN_ITEM_CONVERTER_NAMES_H_

#include <cstddef>
#include <string_view>

// Keys of the start-at-login settings scripts give and get.
namespace vireo::login_item_converter_names {

// Going through a string_view leaves out the array's terminating zero: "name" gives 4, where
// sizeof would give 5.
constexpr size_t Length(std::string_view text) {
  return text.size();
}

// Start-at-login settings.
inline constexpr char kName[] = "name";
inline constexpr char kOpenAtLogin[] = "openAtLogin";
inline constexpr char kOpenAsHidden[] = "openAsHidden";
inline constexpr char kPath[] = "path";
inline constexpr char kArgs[] = "args";
inline constexpr char kEnabled[] = "enabled";
inline constexpr char kLaunchItems[] = "launchItems";
inline constexpr char kExecutableWillLaunchAtLogin[] =
    "executableWillLaunchAtLogin";
inline constexpr char kRestoreState[] = "restoreState";
inline constexpr char kWasOpenedAtLogin[] = "wasOpenedAtLogin";
inline constexpr char kWasOpenedAsHidden[] = "wasOpenedAsHidden";
inline constexpr char kScope[] = "scope";
// An edit that changes the length of a key checked here stops the build; a swap of letters keeps
// the length and passes.
static_assert(Length(kOpenAtLogin) == 11 && Length(kOpenAsHidden) == 12 &&
              Length(kName) == 4 && Length(kEnabled) == 7);
static_assert(Length(kLaunchItems) == 11 &&
              Length(kExecutableWillLaunchAtLogin) == 27 &&
              Length(kRestoreState) == 12 && Length(kWasOpenedAtLogin) == 16 &&
              Length(kWasOpenedAsHidden) == 17 && Length(kScope) == 5);

}  // namespace vireo::login_item_converter_names

#endif  // SRC_API_APP_LOGIN_ITEM_CONVERTER_NAMES_H_
