#ifndef PLATFORM_BLINK_PUBLIC_COMMON_PERMISSIONS_PERMISSION_UTILS_H_
#define PLATFORM_BLINK_PUBLIC_COMMON_PERMISSIONS_PERMISSION_UTILS_H_

#include <cstdint>

namespace blink {

// The engine's permission types, 1 to 50. Only the ones the embedder
// treats specially are named; the others are their numbers.
enum class PermissionType : int32_t {
  MIDI_SYSEX = 1,
  NOTIFICATIONS = 3,
  GEOLOCATION = 4,
  AUDIO_CAPTURE = 8,
  VIDEO_CAPTURE = 9,
  KEYBOARD_LOCK = 38,
  POINTER_LOCK = 39,
  FULLSCREEN = 46,
  HID = 47,
  OPEN_EXTERNAL = 48,
};
inline constexpr int32_t kMinPermissionType = 1;
inline constexpr int32_t kMaxPermissionType = 50;

// What a page asks for (the fields this build carries).
struct PermissionDescriptor {
  PermissionType type = PermissionType::MIDI_SYSEX;
};

inline PermissionType PermissionDescriptorToPermissionType(
    const PermissionDescriptor& descriptor) {
  return descriptor.type;
}

}  // namespace blink

namespace blink::mojom {

// The answer to a permission question.
enum class PermissionStatus : int32_t {
  GRANTED = 0,
  DENIED = 1,
  ASK = 2,
};

}  // namespace blink::mojom

#endif  // PLATFORM_BLINK_PUBLIC_COMMON_PERMISSIONS_PERMISSION_UTILS_H_
