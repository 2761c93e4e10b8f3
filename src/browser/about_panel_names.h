#ifndef SRC_BROWSER_ABOUT_PANEL_NAMES_H_
#define SRC_BROWSER_ABOUT_PANEL_NAMES_H_

#include <string_view>

// Keys of the about panel's options, and the default version's fallback.
namespace vireo::about_panel_names {

inline constexpr char kApplicationName[] = "applicationName";
inline constexpr char kApplicationVersion[] = "applicationVersion";
inline constexpr char kCopyright[] = "copyright";
inline constexpr char kCredits[] = "credits";
inline constexpr char kIconPath[] = "iconPath";
static_assert(std::string_view(kApplicationName).size() == 15);
static_assert(std::string_view(kApplicationVersion).size() == 18);
static_assert(std::string_view(kIconPath).size() == 8);

// Each line of the panel ends so.
inline constexpr char kLineEnd[] = "\r\n";

// The version when the executable's version block cannot be read.
inline constexpr char kFallbackVersion[] = "v0.0.0";
static_assert(std::string_view(kFallbackVersion).size() == 6);

}  // namespace vireo::about_panel_names

#endif  // SRC_BROWSER_ABOUT_PANEL_NAMES_H_
