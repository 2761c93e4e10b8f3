#ifndef SRC_UI_DESKTOP_CAPTURE_NAMES_H_
#define SRC_UI_DESKTOP_CAPTURE_NAMES_H_

#include <string_view>

// Script names of the desktop capture module.
namespace vireo::desktop_capture_names {

inline constexpr char kModuleName[] = "desktop_capturer";

// Module functions, in the order they are set.
inline constexpr char kCreateDesktopCapturer[] = "createDesktopCapturer";
inline constexpr char kIsSystemPickerAvailable[] =
    "isDisplayMediaSystemPickerAvailable";
static_assert(std::string_view(kCreateDesktopCapturer).size() == 21);
static_assert(std::string_view(kIsSystemPickerAvailable).size() == 35);

// The capturer class, its start method, and the two methods the script
// layer defines on each capturer for the results.
inline constexpr char kTypeName[] = "DesktopCapturer";
inline constexpr char kStartCapture[] = "startCapture";
inline constexpr char kOnSources[] = "_onFinished";
inline constexpr char kOnFailure[] = "_onFailure";
static_assert(std::string_view(kOnSources).size() == 11);

// The failure method's one message.
inline constexpr char kCaptureFailed[] = "Failed to get sources.";
static_assert(std::string_view(kCaptureFailed).size() == 22);

// Keys of a source object, in their order.
inline constexpr char kName[] = "name";
inline constexpr char kId[] = "id";
inline constexpr char kThumbnail[] = "thumbnail";
inline constexpr char kDisplayId[] = "display_id";
inline constexpr char kAppIcon[] = "appIcon";
static_assert(std::string_view(kName).size() == 4);
static_assert(std::string_view(kId).size() == 2);
static_assert(std::string_view(kThumbnail).size() == 9);
static_assert(std::string_view(kDisplayId).size() == 10);
static_assert(std::string_view(kAppIcon).size() == 7);

}  // namespace vireo::desktop_capture_names

#endif  // SRC_UI_DESKTOP_CAPTURE_NAMES_H_
