#ifndef SRC_WIN_SYSTEM_COLORS_NAMES_H_
#define SRC_WIN_SYSTEM_COLORS_NAMES_H_

#include <string_view>

namespace vireo::system_colors_names {

// A colour name and the system-colour index it stands for.
struct SystemColorName {
  std::string_view name;
  int index;
};

// Sorted by the names' bytes, a prefix before what it starts.
inline constexpr SystemColorName kSystemColors[] = {
    {"3d-dark-shadow", 21},
    {"3d-face", 15},
    {"3d-highlight", 20},
    {"3d-light", 22},
    {"3d-shadow", 16},
    {"active-border", 10},
    {"active-caption", 2},
    {"active-caption-gradient", 27},
    {"app-workspace", 12},
    {"button-text", 18},
    {"caption-text", 9},
    {"desktop", 1},
    {"disabled-text", 17},
    {"highlight", 13},
    {"highlight-text", 14},
    {"hotlight", 26},
    {"inactive-border", 11},
    {"inactive-caption", 3},
    {"inactive-caption-gradient", 28},
    {"inactive-caption-text", 19},
    {"info-background", 24},
    {"info-text", 23},
    {"menu", 4},
    {"menu-highlight", 29},
    {"menu-text", 7},
    {"menubar", 30},
    {"scrollbar", 0},
    {"window", 5},
    {"window-frame", 6},
    {"window-text", 8},
};
static_assert(std::size(kSystemColors) == 30);

inline constexpr char kUnknownColorPrefix[] = "Unknown color: ";

// Media types and their errors.
inline constexpr std::string_view kMicrophone = "microphone";
inline constexpr std::string_view kCamera = "camera";
inline constexpr std::string_view kScreen = "screen";
static_assert(kMicrophone.size() == 10);
inline constexpr char kInvalidMediaType[] = "Invalid media type";
static_assert(std::string_view(kInvalidMediaType).size() == 18);

// Access states 0 to 3, then any other.
inline constexpr const char* kAccessStatuses[] = {
    "not-determined", "granted", "denied", "restricted", "unknown"};
inline constexpr char kGranted[] = "granted";

// The hidden window's class.
inline constexpr char16_t kColorWindowClass[] = u"VireoSystemColorWindow";

// Where the system keeps its accent colour.
inline constexpr char16_t kAccentKey[] = u"Software\\Microsoft\\Windows\\DWM";
inline constexpr char16_t kAccentValue[] = u"AccentColor";

}  // namespace vireo::system_colors_names

#endif  // SRC_WIN_SYSTEM_COLORS_NAMES_H_
