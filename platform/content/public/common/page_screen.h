#ifndef PLATFORM_CONTENT_PUBLIC_COMMON_PAGE_SCREEN_H_
#define PLATFORM_CONTENT_PUBLIC_COMMON_PAGE_SCREEN_H_

#include "platform/blink/public/common/page/page_screen.h"

namespace content {

using PageScreen = blink::PageScreen;

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_COMMON_PAGE_SCREEN_H_
