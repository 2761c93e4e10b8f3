#ifndef SRC_BROWSER_PERMISSION_HELPER_NAMES_H_
#define SRC_BROWSER_PERMISSION_HELPER_NAMES_H_

#include <string_view>

namespace vireo::permission_helper_names {

// The details keys of the helper's requests and checks.
inline constexpr char kMediaTypesKey[] = "mediaTypes";
inline constexpr char kSecurityOriginKey[] = "securityOrigin";
inline constexpr char kMediaTypeKey[] = "mediaType";
inline constexpr char kExternalUrlKey[] = "externalURL";
static_assert(std::string_view(kMediaTypesKey).size() == 10 &&
              std::string_view(kSecurityOriginKey).size() == 14 &&
              std::string_view(kMediaTypeKey).size() == 9 &&
              std::string_view(kExternalUrlKey).size() == 11);

// The media kinds: of a device request, and of a check for any other type.
inline constexpr char kAudioKind[] = "audio";
inline constexpr char kVideoKind[] = "video";
inline constexpr char kUnknownKind[] = "unknown";
static_assert(std::string_view(kAudioKind).size() == 5 &&
              std::string_view(kVideoKind).size() == 5 &&
              std::string_view(kUnknownKind).size() == 7);

// The engine's media-stream types of the media check.
inline constexpr int kDeviceAudioCapture = 1;
inline constexpr int kDeviceVideoCapture = 2;

// The devices of a capture the page names: the system's sound, the
// desktop.
inline constexpr char kSystemAudioDeviceId[] = "loopback";
inline constexpr char kSystemAudioDeviceName[] = "System Audio";
inline constexpr char kDesktopDeviceName[] = "Screen";
static_assert(std::string_view(kDesktopDeviceName).size() == 6);

// The permission type of the serial-port check.
inline constexpr int kSerialPermissionType = 49;

}  // namespace vireo::permission_helper_names

#endif  // SRC_BROWSER_PERMISSION_HELPER_NAMES_H_
