#ifndef PLATFORM_BLINK_PUBLIC_COMMON_MIME_MIME_UTIL_H_
#define PLATFORM_BLINK_PUBLIC_COMMON_MIME_MIME_UTIL_H_

#include <string_view>

namespace blink {

// Whether a document of this MIME type is a media document the engine
// plays itself (an audio or video file shown as the page). Case-blind.
bool IsSupportedMediaMimeType(std::string_view mime_type);

}  // namespace blink

#endif  // PLATFORM_BLINK_PUBLIC_COMMON_MIME_MIME_UTIL_H_
