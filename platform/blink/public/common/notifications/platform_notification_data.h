#ifndef PLATFORM_BLINK_PUBLIC_COMMON_NOTIFICATIONS_PLATFORM_NOTIFICATION_DATA_H_
#define PLATFORM_BLINK_PUBLIC_COMMON_NOTIFICATIONS_PLATFORM_NOTIFICATION_DATA_H_

#include <string>

#include "platform/network/url/gurl.h"
#include "platform/skia/sk_bitmap.h"

namespace blink {

// What a page's notification asks to show.
struct PlatformNotificationData {
  std::u16string title;
  std::u16string body;
  std::string tag;
  GURL icon;
  bool silent = false;
  bool require_interaction = false;
};

// What the renderer loaded for it: the decoded icon, empty when none.
struct NotificationResources {
  SkBitmap notification_icon;
};

}  // namespace blink

#endif  // PLATFORM_BLINK_PUBLIC_COMMON_NOTIFICATIONS_PLATFORM_NOTIFICATION_DATA_H_
