#ifndef PLATFORM_CONTENT_PUBLIC_COMMON_FAVICON_URL_H_
#define PLATFORM_CONTENT_PUBLIC_COMMON_FAVICON_URL_H_

#include "platform/network/url/gurl.h"

namespace content {

// An icon link of a page; the kinds have the engine's values.
struct FaviconURL {
  enum class IconType {
    kInvalid = 0,
    kFavicon = 1,
    kTouchIcon = 2,
    kTouchPrecomposedIcon = 4,
  };
  GURL icon_url;
  IconType icon_type = IconType::kInvalid;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_COMMON_FAVICON_URL_H_
